#include "run/conversion_run.h"

#include "include_writer/include_writer.h"
#include "run/file_names.h"
#include "scan/record_table.h"
#include "scan/text_ops.h"
#include "scan/transform_scanner.h"
#include "textio/text_line_reader.h"
#include "textio/text_line_writer.h"

namespace ostrafel {

std::u16string summaryText(const std::u16string& baseName, std::int64_t pointDataCount) {
  return baseName + u".inc created \r" + decimalText(pointDataCount) +
         u"  points\r"
         u"-   array added\r"
         u"-   prism added\r"
         u"-   lathe added\r"
         u"-   cubic sweep added\r"
         u"-   linear sweep added\r"
         u"-   spheres added\r"
         u"-   cones added\r";
}

RunOutcome ConversionRun::run() {
  dialogs_.initDialogs();
  const std::u16string chosen =
      dialogs_.chooseInputFile(u"open x3d file", u"C:\\file.x3d", u"x3d (*.x3d)|*.x3d", 0);
  const std::u16string base = baseName(chosen);
  const std::u16string output = outputPath(chosen);
  RecordTable table;

  if (chosen.empty()) {
    dialogs_.showMessage(kInfoTitle, u"canceled");
    return RunOutcome::canceled;
  }

  TextLineReader reader = TextLineReader::openForReading(fileSystem_, chosen);
  if (!reader.isOpen()) {
    dialogs_.showMessage(kInfoTitle, u"cannot open " + chosen);
    return RunOutcome::cannotOpen;
  }
  scan(reader, table);
  reader.close();

  // A chosen file that ends in .inc would otherwise be replaced by its own
  // include file.
  if (fileSystem_.isSameFile(chosen, output)) {
    dialogs_.showMessage(kInfoTitle, u"cannot write " + output + u" over the chosen file");
    return RunOutcome::cannotWrite;
  }

  TextLineWriter writer = TextLineWriter::createForWriting(fileSystem_, output);
  writeInclude(writer, table, base);
  if (!writer.close()) {
    dialogs_.showMessage(kInfoTitle, u"cannot write " + output);
    return RunOutcome::cannotWrite;
  }

  dialogs_.showMessage(kSummaryTitle, summaryText(base, table.pointDataCount()));
  return RunOutcome::converted;
}

}  // namespace ostrafel
