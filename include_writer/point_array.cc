#include "include_writer/include_sections.h"
#include "scan/text_ops.h"

namespace ostrafel {

// Entries are numbered from 0 without gaps over the point-data records only.
// Column 0 holds the position, column 1 the radius of the same record.
void writePointArray(TextLineWriter& writer, const RecordTable& table, PointArrayForm form) {
  const bool mixed = form == PointArrayForm::mixed;
  writer.writeLine(u"//--- pointArray ");
  writer.writeLine(u"#declare pointDataCount = " + decimalText(table.pointDataCount()) + u" ;");
  writer.writeLine(mixed ? u"#declare pointArray = array mixed [pointDataCount][2] ;"
                         : u"#declare pointArray = array [pointDataCount][2] ;");
  std::int64_t k = 0;
  for (std::int64_t i = 1; i <= table.recordCount(); ++i) {
    const TransformRecord& record = table.recordAt(i);
    if (!isPointData(record)) continue;
    const std::u16string entry = u"#declare pointArray[" + decimalText(k);
    writer.writeLine(entry + u"][0] = " + record.positionText + u" ;");
    const std::u16string& r = record.radiusText;
    writer.writeLine(entry + u"][1] = " + (mixed ? r : u"<" + r + u", " + r + u", " + r + u">") +
                     u" ;");
    ++k;
  }
}

}  // namespace ostrafel
