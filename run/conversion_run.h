// The one run of the program: choose an input file, convert it and tell the
// user the outcome.
#ifndef OSTRAFEL_RUN_CONVERSION_RUN_H_
#define OSTRAFEL_RUN_CONVERSION_RUN_H_

#include <string>

#include "dialogs/user_dialogs.h"
#include "ostrafel_version.h"
#include "run/conversion.h"
#include "files/file_system.h"

namespace ostrafel {

// The title of the message that follows a conversion.
inline constexpr char16_t kSummaryTitle[] = u"Ostrafel " OSTRAFEL_VERSION "  p.wendlo 8.8.23";
// The title of every other message.
inline constexpr char16_t kInfoTitle[] = u"Info:";

class ConversionRun {
 public:
  // `form`: the include's, as the program's name chose it (see
  // namesPovray37Program).
  ConversionRun(UserDialogs& dialogs, FileSystem& fileSystem, PointArrayForm form = PointArrayForm::mixed)
      : dialogs_(dialogs), fileSystem_(fileSystem), form_(form) {}
  // Asks for a file, converts it and shows how that went.
  void run();

 private:
  UserDialogs& dialogs_;
  FileSystem& fileSystem_;
  PointArrayForm form_;
};

// The message that tells the user how `conversion` went, as the dialog run
// shows it: the summary under kSummaryTitle, or what failed and why under
// kInfoTitle.
struct RunMessage {
  std::u16string title;
  std::u16string text;
  bool operator==(const RunMessage&) const = default;
};
RunMessage conversionMessage(const Conversion& conversion);

}  // namespace ostrafel

#endif  // OSTRAFEL_RUN_CONVERSION_RUN_H_
