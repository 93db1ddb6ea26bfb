// On a Linux desktop the dialogs are GTK's; the terminal stands in where GTK
// cannot start.
#include "dialogs/desktop_dialogs.h"
#include "dialogs/terminal_dialogs.h"

namespace ostrafel {

std::unique_ptr<UserDialogs> createPlatformDialogs() {
  return std::make_unique<DesktopDialogs>(std::make_unique<TerminalDialogs>(standardConsole()));
}

}  // namespace ostrafel
