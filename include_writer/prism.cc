#include "include_writer/include_sections.h"
#include "include_writer/line_pieces.h"
#include "include_writer/point_data_records.h"
#include "include_writer/record_chunks.h"

namespace ostrafel {
namespace {

std::string_view secondCoordinate(const TransformRecord& record, PrismPlane plane) {
  return plane == PrismPlane::z ? zOf(record) : yOf(record);
}

void writeOutlinePoint(TextLineWriter& writer, const TransformRecord& record, PrismPlane plane,
                       std::string_view end) {
  writeLinePieces(writer, "    <", xOf(record), ",", secondCoordinate(record, plane), ">", end);
}

}  // namespace

// The outline lists the point-data records and then the first of them again,
// so that the linear spline closes. Only the line of the table's last record
// goes without a comma; POV-Ray takes the points either way.
void writePrism(TextLineWriter& writer, const RecordTable& table, const std::u16string& baseName,
                PrismPlane plane, const IncludeThreads& threads) {
  const bool z = plane == PrismPlane::z;
  writer.writeLineBytes({"\r"});
  writer.writeLineBytes({z ? "//--- prism Z" : "//--- prism Y"});
  writer.writeLineBytes({"#declare ", prefixBytes(baseName), z ? "_prism_z =" : "_prism_y ="});
  writer.writeLineBytes({"prism {"});
  writer.writeLineBytes({"    linear_spline"});
  writer.writeLineBytes({"    0, 1, ", DecimalBytes(table.pointDataCount() + 1), ","});
  const std::int64_t last = table.recordCount();
  writeRecordLines(writer, threads, 1, last,
                   [&table, plane, last](TextLineWriter& out, std::int64_t from, std::int64_t to) {
                     for (std::int64_t i = from; i <= to; ++i) {
                       const TransformRecord record = table.recordAt(i);
                       if (!isPointData(record)) continue;
                       writeOutlinePoint(out, record, plane, i < last ? "," : "");
                     }
                   });
  const std::int64_t first = firstPointData(table);
  if (first > 0) writeOutlinePoint(writer, table.recordAt(first), plane, "");
  writer.writeLineBytes({"}"});
}

}  // namespace ostrafel
