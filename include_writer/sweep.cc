#include "include_writer/declared_names.h"
#include "include_writer/include_sections.h"
#include "include_writer/point_data_records.h"
#include "scan/text_ops.h"

namespace ostrafel {
namespace {

std::u16string sphereLine(const TransformRecord& record) {
  return u"     " + record.positionText + u", " + record.radiusText + u"*sf";
}

}  // namespace

// The spheres are the first point-data record, every point-data record, then
// the last one again: a cubic spline's end spheres only steer it, so the
// doubled ends make the sweep pass through every point; the linear sweep
// lists the same spheres. The count line agrees with them.
void writeSweep(TextLineWriter& writer, const RecordTable& table, const std::u16string& baseName,
                SweepSpline spline) {
  const bool cubic = spline == SweepSpline::cubic;
  writer.writeLine(u"");
  writer.writeLine(cubic ? u"//--- cubic spline sweep" : u"//--- linear spline sweep");
  writer.writeLine(u"#declare sf=1;");
  writer.writeLine(u"#declare " + identifierPrefix(baseName) +
                   (cubic ? u"_sweep_cubic =" : u"_sweep_linear ="));
  writer.writeLine(u"sphere_sweep {");
  writer.writeLine(cubic ? u"     cubic_spline" : u"     linear_spline");
  writer.writeLine(u"     " + decimalText(table.pointDataCount() + 2) + u",");
  const std::int64_t first = firstPointData(table);
  const std::int64_t last = lastPointData(table);
  if (first > 0) writer.writeLine(sphereLine(table.recordAt(first)) + u", ");
  for (std::int64_t i = 1; i <= table.recordCount(); ++i) {
    const TransformRecord& record = table.recordAt(i);
    if (isPointData(record)) writer.writeLine(sphereLine(record) + u", ");
  }
  if (last > 0) writer.writeLine(sphereLine(table.recordAt(last)));
  writer.writeLine(u"     tolerance 0.000001");
  writer.writeLine(u"     }");
}

}  // namespace ostrafel
