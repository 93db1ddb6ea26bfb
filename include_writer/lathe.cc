#include "include_writer/include_sections.h"
#include "include_writer/line_pieces.h"
#include "include_writer/point_data_records.h"
#include "include_writer/record_chunks.h"

namespace ostrafel {

// Lists every point-data record once, so that the count line agrees with the
// points that follow; the last of them goes without a comma.
void writeLathe(TextLineWriter& writer, const RecordTable& table, const std::u16string& baseName,
                const IncludeThreads& threads) {
  writer.writeLineBytes({""});
  writer.writeLineBytes({"//--- lathe"});
  writer.writeLineBytes({"#declare ", prefixBytes(baseName), "_lathe ="});
  writer.writeLineBytes({"lathe{ "});
  writer.writeLineBytes({"      cubic_spline"});
  writer.writeLineBytes({"      ", DecimalBytes(table.pointDataCount()), ","});
  const std::int64_t last = lastPointData(table);
  writeRecordLines(writer, threads, 1, last, [&table, last](TextLineWriter& out, std::int64_t from, std::int64_t to) {
    for (std::int64_t i = from; i <= to; ++i) {
      const TransformRecord record = table.recordAt(i);
      if (!isPointData(record)) continue;
      writeLinePieces(out, "      <", xOf(record), ",", yOf(record), ">", std::string_view(i < last ? ", " : ""));
    }
  });
  writer.writeLineBytes({"      }"});
}

}  // namespace ostrafel
