// The user interface of a run: an open-file dialog and a message box.
#ifndef OSTRAFEL_DIALOGS_USER_DIALOGS_H_
#define OSTRAFEL_DIALOGS_USER_DIALOGS_H_

#include <memory>
#include <string>

namespace ostrafel {

class UserDialogs {
 public:
  virtual ~UserDialogs() = default;
  // Makes the dialogs ready; called once, before the first dialog.
  virtual void initDialogs() = 0;
  // Asks for one file. `filter` holds descriptions and patterns in turn,
  // separated by "|"; `filterPosition` (from 0) is the pair shown first.
  // Gives the full path, or empty text on cancel or any failure.
  virtual std::u16string chooseInputFile(const std::u16string& title,
                                         const std::u16string& defaultFile,
                                         const std::u16string& filter, int filterPosition) = 0;
  // Shows `text`, where each "\r" is a line break, under `title`; returns
  // when the user has dismissed it.
  virtual void showMessage(const std::u16string& title, const std::u16string& text) = 0;
};

// The platform's dialogs for the run without arguments.
std::unique_ptr<UserDialogs> createPlatformDialogs();

}  // namespace ostrafel

#endif  // OSTRAFEL_DIALOGS_USER_DIALOGS_H_
