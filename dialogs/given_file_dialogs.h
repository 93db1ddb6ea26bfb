// Dialogs for a run whose file is already known, as on the command line:
// the chooser answers with that file, and each message is kept for the
// caller instead of being shown.
#ifndef OSTRAFEL_DIALOGS_GIVEN_FILE_DIALOGS_H_
#define OSTRAFEL_DIALOGS_GIVEN_FILE_DIALOGS_H_

#include <string>
#include <vector>

#include "dialogs/user_dialogs.h"

namespace ostrafel {

struct ShownMessage {
  std::u16string title;
  std::u16string text;
  bool operator==(const ShownMessage&) const = default;
};

class GivenFileDialogs : public UserDialogs {
 public:
  explicit GivenFileDialogs(std::u16string path) : path_(std::move(path)) {}
  void initDialogs() override {}
  std::u16string chooseInputFile(const std::u16string&, const std::u16string&,
                                 const std::u16string&, int) override {
    return path_;
  }
  void showMessage(const std::u16string& title, const std::u16string& text) override {
    messages.push_back({title, text});
  }

  // Every message of the run, in order.
  std::vector<ShownMessage> messages;

 private:
  std::u16string path_;
};

}  // namespace ostrafel

#endif  // OSTRAFEL_DIALOGS_GIVEN_FILE_DIALOGS_H_
