// Dialogs on the terminal: the chooser prints its title and reads one path
// line (an empty line or the end of input cancels); a message prints its
// title and its text, each "\r" as a line break.
#ifndef OSTRAFEL_DIALOGS_TERMINAL_DIALOGS_H_
#define OSTRAFEL_DIALOGS_TERMINAL_DIALOGS_H_

#include <string>

#include "dialogs/user_dialogs.h"
#include "console/console.h"

namespace ostrafel {

// `text` with each "\r" turned into a line feed, ending in one.
std::u16string terminalText(const std::u16string& text);

class TerminalDialogs : public UserDialogs {
 public:
  explicit TerminalDialogs(Console& console) : console_(console) {}
  void initDialogs() override {}
  std::u16string chooseInputFile(const std::u16string& title, const std::u16string& defaultFile,
                                 const std::u16string& filter, int filterPosition) override;
  void showMessage(const std::u16string& title, const std::u16string& text) override;

 private:
  Console& console_;
};

}  // namespace ostrafel

#endif  // OSTRAFEL_DIALOGS_TERMINAL_DIALOGS_H_
