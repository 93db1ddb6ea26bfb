#include "include_writer/include_sections.h"
#include "include_writer/line_pieces.h"

namespace ostrafel {

// One sphere per record, every record: centred at the origin with the
// record's radius, then moved to its position.
void writeSpheres(TextLineWriter& writer, const RecordTable& table, const std::u16string& baseName) {
  writer.writeLineBytes({""});
  writer.writeLineBytes({"//--- plotted spheres"});
  writer.writeLineBytes({"#declare ", prefixBytes(baseName), "_spheres ="});
  writer.writeLineBytes({"union {"});
  for (std::int64_t i = 1; i <= table.recordCount(); ++i) {
    const TransformRecord record = table.recordAt(i);
    writeLinePieces(writer, "     sphere{<0,0,0>, ", radiusOf(record), " translate <", xOf(record), ", ",
                    yOf(record), ", ", zOf(record), "> ", " }");
  }
  writer.writeLineBytes({"     }"});
}

}  // namespace ostrafel
