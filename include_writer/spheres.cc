/*
 * Writes one POV-Ray union, declared under the base name, that holds a sphere for each record. The
 * frame lines go straight to `writer`; the lines inside come from the callback given to
 * writeRecordLines.
 */
#include "include_writer/include_sections.h"
#include "include_writer/line_pieces.h"
#include "include_writer/record_chunks.h"

namespace ostrafel {

// One sphere per record, every record: centred at the origin with the
// record's radius, then moved to its position.
void writeSpheres(TextLineWriter& writer, const RecordTable& table, const std::u16string& baseName,
                  const IncludeThreads& threads) {
  writer.writeLineBytes({""});
  writer.writeLineBytes({"//--- plotted spheres"});
  writer.writeLineBytes({"#declare ", prefixBytes(baseName), "_spheres ="});
  writer.writeLineBytes({"union {"});
  writeRecordLines(writer, threads, 1, table.recordCount(),
                   [&table](TextLineWriter& out, std::int64_t from, std::int64_t to) {
                     // Both ends of the range are included, and record numbers start at 1.
                     for (std::int64_t i = from; i <= to; ++i) {
                       const TransformRecord record = table.recordAt(i);
                       // The sphere's brace closes after the translate, so each move applies to
                       // its own sphere and not to the union.
                       writeLinePieces(out, "     sphere{<0,0,0>, ", radiusOf(record), " translate <",
                                       xOf(record), ", ", yOf(record), ", ", zOf(record), "> ", " }");
                     }
                   });
  writer.writeLineBytes({"     }"});
}

}  // namespace ostrafel
