/*
 * Drives one dialog session around a conversion: it prepares the dialogs, asks for a file,
 * converts it and shows one message. An empty choice ends the session before convertFile is
 * called. The message text is built from the Conversion alone, apart from the dialogs and the
 * files.
 */
#include "run/conversion_run.h"

#include <utility>

#include "text/native_text.h"

namespace ostrafel {

RunMessage conversionMessage(const Conversion& conversion) {
  if (conversion.converted()) {
    // The summary stays as it is; what the user should know follows it
    // after an empty line: the notes, then the warnings.
    std::u16string text = summaryText(conversion.baseName, conversion.pointDataCount);
    if (!conversion.notes.empty() || !conversion.warnings.empty()) text += u"\r";
    for (const std::u16string& note : conversion.notes) text.append(u"note: ").append(note).append(u"\r");
    for (const std::u16string& warning : conversion.warnings) {
      text.append(u"warning: ").append(warning).append(u"\r");
    }
    return {kSummaryTitle, std::move(text)};
  }
  std::u16string text = failureText(conversion);
  // sameFile and previewTaken arrive with an empty error code, so their text ends after the first
  // line and no cause is added.
  if (conversion.error) text.append(u"\r").append(errorText(conversion.error));
  return {kInfoTitle, std::move(text)};
}

void ConversionRun::run() {
  dialogs_.initDialogs();
  const std::u16string chosen =
      dialogs_.chooseInputFile(u"open x3d file", u"C:\\file.x3d",
                                 u"x3d (*.x3d)|*.x3d|compressed x3d (*.x3dz)|*.x3dz", 0);
  if (chosen.empty()) {
    dialogs_.showMessage(kInfoTitle, u"canceled");
    return;
  }
  const RunMessage message = conversionMessage(convertFile(fileSystem_, chosen, form_));
  dialogs_.showMessage(message.title, message.text);
}

}  // namespace ostrafel
