#include "include_writer/include_sections.h"
#include "scan/text_ops.h"

namespace ostrafel {

// Entries are numbered from 0 without gaps over the point-data records only.
// Column 0 holds the position, column 1 the radius of the same record.
void writePointArray(TextLineWriter& writer, const RecordTable& table) {
  writer.writeLine(u"//--- pointArray ");
  writer.writeLine(u"#declare pointDataCount = " + decimalText(table.pointDataCount()) + u" ;");
  writer.writeLine(u"#declare pointArray = array mixed [pointDataCount][2] ;");
  std::int64_t k = 0;
  for (std::int64_t i = 1; i <= table.recordCount(); ++i) {
    const TransformRecord& record = table.recordAt(i);
    if (!isPointData(record)) continue;
    const std::u16string entry = u"#declare pointArray[" + decimalText(k);
    writer.writeLine(entry + u"][0] = " + record.positionText + u" ;");
    writer.writeLine(entry + u"][1] = " + record.radiusText + u" ;");
    ++k;
  }
}

}  // namespace ostrafel
