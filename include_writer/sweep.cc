#include "include_writer/include_sections.h"
#include "include_writer/line_pieces.h"
#include "include_writer/point_data_records.h"
#include "include_writer/record_chunks.h"

namespace ostrafel {
namespace {

void writeSphereLine(TextLineWriter& writer, const TransformRecord& record, std::string_view end) {
  writeLinePieces(writer, "     <", xOf(record), ", ", yOf(record), ", ", zOf(record), "> ", ", ",
                  radiusOf(record), "*sf", end);
}

}  // namespace

// The spheres are the first point-data record, every point-data record, then
// the last one again: a cubic spline's end spheres only steer it, so the
// doubled ends make the sweep pass through every point; the linear sweep
// lists the same spheres. The count line agrees with them.
void writeSweep(TextLineWriter& writer, const RecordTable& table, const std::u16string& baseName,
                SweepSpline spline, const IncludeThreads& threads) {
  const bool cubic = spline == SweepSpline::cubic;
  writer.writeLineBytes({""});
  writer.writeLineBytes({cubic ? "//--- cubic spline sweep" : "//--- linear spline sweep"});
  writer.writeLineBytes({"#declare sf=1;"});
  writer.writeLineBytes({"#declare ", prefixBytes(baseName), cubic ? "_sweep_cubic =" : "_sweep_linear ="});
  writer.writeLineBytes({"sphere_sweep {"});
  writer.writeLineBytes({cubic ? "     cubic_spline" : "     linear_spline"});
  writer.writeLineBytes({"     ", DecimalBytes(table.pointDataCount() + 2), ","});
  const std::int64_t first = firstPointData(table);
  const std::int64_t last = lastPointData(table);
  if (first > 0) writeSphereLine(writer, table.recordAt(first), ", ");
  writeRecordLines(writer, threads, 1, table.recordCount(),
                   [&table](TextLineWriter& out, std::int64_t from, std::int64_t to) {
                     for (std::int64_t i = from; i <= to; ++i) {
                       const TransformRecord record = table.recordAt(i);
                       if (isPointData(record)) writeSphereLine(out, record, ", ");
                     }
                   });
  if (last > 0) writeSphereLine(writer, table.recordAt(last), "");
  writer.writeLineBytes({"     tolerance 0.000001"});
  writer.writeLineBytes({"     }"});
}

}  // namespace ostrafel
