#include "include_writer/declared_names.h"
#include "include_writer/include_sections.h"
#include "include_writer/point_data_records.h"
#include "scan/text_ops.h"

namespace ostrafel {

// Lists every point-data record once, so that the count line agrees with the
// points that follow; the last of them goes without a comma.
void writeLathe(TextLineWriter& writer, const RecordTable& table, const std::u16string& baseName) {
  writer.writeLine(u"");
  writer.writeLine(u"//--- lathe");
  writer.writeLine(u"#declare " + identifierPrefix(baseName) + u"_lathe =");
  writer.writeLine(u"lathe{ ");
  writer.writeLine(u"      cubic_spline");
  writer.writeLine(u"      " + decimalText(table.pointDataCount()) + u",");
  const std::int64_t last = lastPointData(table);
  for (std::int64_t i = 1; i <= last; ++i) {
    const TransformRecord& record = table.recordAt(i);
    if (!isPointData(record)) continue;
    const std::u16string point = u"      <" + record.xText + u"," + record.yText + u">";
    writer.writeLine(i < last ? point + u", " : point);
  }
  writer.writeLine(u"      }");
}

}  // namespace ostrafel
