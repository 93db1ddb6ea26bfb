#include "include_writer/include_sections.h"
#include "include_writer/line_pieces.h"
#include "include_writer/point_data_records.h"

namespace ostrafel {

// Lists every point-data record once, so that the count line agrees with the
// points that follow; the last of them goes without a comma.
void writeLathe(TextLineWriter& writer, const RecordTable& table, const std::u16string& baseName) {
  writer.writeLineBytes({""});
  writer.writeLineBytes({"//--- lathe"});
  writer.writeLineBytes({"#declare ", prefixBytes(baseName), "_lathe ="});
  writer.writeLineBytes({"lathe{ "});
  writer.writeLineBytes({"      cubic_spline"});
  writer.writeLineBytes({"      ", DecimalBytes(table.pointDataCount()), ","});
  const std::int64_t last = lastPointData(table);
  for (std::int64_t i = 1; i <= last; ++i) {
    const TransformRecord record = table.recordAt(i);
    if (!isPointData(record)) continue;
    writeLinePieces(writer, "      <", xOf(record), ",", yOf(record), ">", std::string_view(i < last ? ", " : ""));
  }
  writer.writeLineBytes({"      }"});
}

}  // namespace ostrafel
