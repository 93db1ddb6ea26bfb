// Where the platform offers no dialogs, the terminal stands in.
#include "dialogs/terminal_dialogs.h"

namespace ostrafel {

std::unique_ptr<UserDialogs> createPlatformDialogs() {
  return std::make_unique<TerminalDialogs>(standardConsole());
}

}  // namespace ostrafel
