#include "include_writer/include_sections.h"
#include "include_writer/line_pieces.h"
#include "include_writer/point_data_records.h"
#include "include_writer/record_chunks.h"

namespace ostrafel {

// Entries are numbered from 0 without gaps over the point-data records only.
// Column 0 holds the position, column 1 the radius of the same record. Each
// chunk of records starts at the entry after those of the chunks before it.
void writePointArray(TextLineWriter& writer, const RecordTable& table, PointArrayForm form,
                     const IncludeThreads& threads) {
  const bool mixed = form == PointArrayForm::mixed;
  writer.writeLineBytes({"//--- pointArray "});
  writer.writeLineBytes({"#declare pointDataCount = ", DecimalBytes(table.pointDataCount()), " ;"});
  writer.writeLineBytes({mixed ? "#declare pointArray = array mixed [pointDataCount][2] ;"
                               : "#declare pointArray = array [pointDataCount][2] ;"});
  const bool allPointData = table.pointDataCount() == table.recordCount();
  std::int64_t entries = 0;  // of the chunks so far
  writeRecordChunks(writer, threads, 1, table.recordCount(), [&](std::int64_t from, std::int64_t to) {
    std::int64_t k = entries;
    entries += allPointData ? to - from + 1 : pointDataBetween(table, from, to);
    return [&table, mixed, from, to, k](TextLineWriter& out) mutable {
      for (std::int64_t i = from; i <= to; ++i) {
        const TransformRecord record = table.recordAt(i);
        if (!isPointData(record)) continue;
        const DecimalBytes entry(k);
        writeLinePieces(out, "#declare pointArray[", entry, "][0] = <", xOf(record), ", ", yOf(record),
                        ", ", zOf(record), "> ", " ;");
        if (mixed) {
          writeLinePieces(out, "#declare pointArray[", entry, "][1] = ", radiusOf(record), " ;");
        } else {
          const std::string_view r = radiusOf(record);
          writeLinePieces(out, "#declare pointArray[", entry, "][1] = <", r, ", ", r, ", ", r, "> ;");
        }
        ++k;
      }
    };
  });
}

}  // namespace ostrafel
