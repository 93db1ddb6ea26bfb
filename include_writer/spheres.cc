#include "include_writer/declared_names.h"
#include "include_writer/include_sections.h"

namespace ostrafel {

// One sphere per record, every record: centred at the origin with the
// record's radius, then moved to its position.
void writeSpheres(TextLineWriter& writer, const RecordTable& table, const std::u16string& baseName) {
  writer.writeLine(u"");
  writer.writeLine(u"//--- plotted spheres");
  writer.writeLine(u"#declare " + identifierPrefix(baseName) + u"_spheres =");
  writer.writeLine(u"union {");
  for (std::int64_t i = 1; i <= table.recordCount(); ++i) {
    const TransformRecord& record = table.recordAt(i);
    writer.writeLine(u"     sphere{<0,0,0>, " + record.radiusText + u" translate " +
                     record.positionText + u" }");
  }
  writer.writeLine(u"     }");
}

}  // namespace ostrafel
