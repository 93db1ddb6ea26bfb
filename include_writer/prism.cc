#include "include_writer/declared_names.h"
#include "include_writer/include_sections.h"
#include "include_writer/point_data_records.h"
#include "scan/text_ops.h"

namespace ostrafel {
namespace {

const std::u16string& secondCoordinate(const TransformRecord& record, PrismPlane plane) {
  return plane == PrismPlane::z ? record.zText : record.yText;
}

std::u16string outlinePoint(const TransformRecord& record, PrismPlane plane) {
  return u"    <" + record.xText + u"," + secondCoordinate(record, plane) + u">";
}

}  // namespace

// The outline lists the point-data records and then the first of them again,
// so that the linear spline closes. Only the line of the table's last record
// goes without a comma; POV-Ray takes the points either way.
void writePrism(TextLineWriter& writer, const RecordTable& table, const std::u16string& baseName,
                PrismPlane plane) {
  const bool z = plane == PrismPlane::z;
  writer.writeLine(u"\r");
  writer.writeLine(z ? u"//--- prism Z" : u"//--- prism Y");
  writer.writeLine(u"#declare " + identifierPrefix(baseName) + (z ? u"_prism_z =" : u"_prism_y ="));
  writer.writeLine(u"prism {");
  writer.writeLine(u"    linear_spline");
  writer.writeLine(u"    0, 1, " + decimalText(table.pointDataCount() + 1) + u",");
  const std::int64_t last = table.recordCount();
  for (std::int64_t i = 1; i <= last; ++i) {
    const TransformRecord& record = table.recordAt(i);
    if (!isPointData(record)) continue;
    writer.writeLine(i < last ? outlinePoint(record, plane) + u"," : outlinePoint(record, plane));
  }
  const std::int64_t first = firstPointData(table);
  if (first > 0) writer.writeLine(outlinePoint(table.recordAt(first), plane));
  writer.writeLine(u"}");
}

}  // namespace ostrafel
