#include "include_writer/declared_names.h"
#include "include_writer/degenerate_cone.h"
#include "include_writer/include_sections.h"

namespace ostrafel {

// One cone from each record to the next, every record, each end with its
// record's radius. A cone whose two ends are one point is left out: POV-Ray
// would refuse it and with it the whole file. Records at one place follow
// each other in real files, where transforms are nested.
void writeCones(TextLineWriter& writer, const RecordTable& table, const std::u16string& baseName) {
  writer.writeLine(u"");
  writer.writeLine(u"//--- plotted cones");
  writer.writeLine(u"#declare " + identifierPrefix(baseName) + u"_cones =");
  writer.writeLine(u"union {");
  for (std::int64_t i = 1; i < table.recordCount(); ++i) {
    const TransformRecord& from = table.recordAt(i);
    const TransformRecord& to = table.recordAt(i + 1);
    if (isDegenerateCone(from, to)) continue;
    writer.writeLine(u"     cone{" + from.positionText + u"," + from.radiusText + u"," +
                     to.positionText + u"," + to.radiusText + u"}");
  }
  writer.writeLine(u"     }");
}

}  // namespace ostrafel
