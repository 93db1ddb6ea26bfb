#include "include_writer/include_sections.h"
#include "include_writer/line_pieces.h"

namespace ostrafel {

// Entries are numbered from 0 without gaps over the point-data records only.
// Column 0 holds the position, column 1 the radius of the same record.
void writePointArray(TextLineWriter& writer, const RecordTable& table, PointArrayForm form) {
  const bool mixed = form == PointArrayForm::mixed;
  writer.writeLineBytes({"//--- pointArray "});
  writer.writeLineBytes({"#declare pointDataCount = ", DecimalBytes(table.pointDataCount()), " ;"});
  writer.writeLineBytes({mixed ? "#declare pointArray = array mixed [pointDataCount][2] ;"
                               : "#declare pointArray = array [pointDataCount][2] ;"});
  std::int64_t k = 0;
  for (std::int64_t i = 1; i <= table.recordCount(); ++i) {
    const TransformRecord record = table.recordAt(i);
    if (!isPointData(record)) continue;
    const DecimalBytes entry(k);
    writeLinePieces(writer, "#declare pointArray[", entry, "][0] = <", xOf(record), ", ", yOf(record),
                    ", ", zOf(record), "> ", " ;");
    if (mixed) {
      writeLinePieces(writer, "#declare pointArray[", entry, "][1] = ", radiusOf(record), " ;");
    } else {
      const std::string_view r = radiusOf(record);
      writeLinePieces(writer, "#declare pointArray[", entry, "][1] = <", r, ", ", r, ", ", r, "> ;");
    }
    ++k;
  }
}

}  // namespace ostrafel
