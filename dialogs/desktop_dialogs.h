// The desktop's own file chooser and message box (GTK 3). Where they cannot
// start, as over SSH without a display, another set of dialogs (the
// terminal's) answers instead.
#ifndef OSTRAFEL_DIALOGS_DESKTOP_DIALOGS_H_
#define OSTRAFEL_DIALOGS_DESKTOP_DIALOGS_H_

#include <memory>
#include <string>

#include "dialogs/user_dialogs.h"

namespace ostrafel {

class DesktopDialogs : public UserDialogs {
 public:
  explicit DesktopDialogs(std::unique_ptr<UserDialogs> fallback) : fallback_(std::move(fallback)) {}
  // Starts GTK; without a display the fallback is made ready instead and
  // shows every later dialog.
  void initDialogs() override;
  // A modal open dialog for one existing file.
  std::u16string chooseInputFile(const std::u16string& title, const std::u16string& defaultFile,
                                 const std::u16string& filter, int filterPosition) override;
  // A modal box with one OK button and no icon.
  void showMessage(const std::u16string& title, const std::u16string& text) override;
  // True once initDialogs has started GTK.
  bool onDesktop() const { return onDesktop_; }

 private:
  std::unique_ptr<UserDialogs> fallback_;
  bool onDesktop_ = false;
};

}  // namespace ostrafel

#endif  // OSTRAFEL_DIALOGS_DESKTOP_DIALOGS_H_
