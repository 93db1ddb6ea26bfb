#include <utility>

#include "include_writer/degenerate_cone.h"
#include "include_writer/include_sections.h"
#include "include_writer/line_pieces.h"
#include "include_writer/record_chunks.h"

namespace ostrafel {

// One cone from each record to the next, every record, each end with its
// record's radius. A cone whose two ends are one point is left out, by the
// one rule of isDegenerateCone: POV-Ray would refuse it and with it the
// whole file. Records at one place follow each other in real files, where
// transforms are nested. Each record's position is parsed once, for both
// cones that meet there, and only as far as they need it (LazyConeEnd).
void writeCones(TextLineWriter& writer, const RecordTable& table, const std::u16string& baseName,
                const IncludeThreads& threads) {
  writer.writeLineBytes({""});
  writer.writeLineBytes({"//--- plotted cones"});
  writer.writeLineBytes({"#declare ", prefixBytes(baseName), "_cones ="});
  writer.writeLineBytes({"union {"});
  const auto writeCone = [](TextLineWriter& out, const TransformRecord& from, const TransformRecord& to) {
    writeLinePieces(out, "     cone{<", xOf(from), ", ", yOf(from), ", ", zOf(from), "> ", ",",
                    radiusOf(from), ",<", xOf(to), ", ", yOf(to), ", ", zOf(to), "> ", ",",
                    radiusOf(to), "}");
  };
  // Cone i runs from record i to record i + 1; a chunk of cones reads the
  // record it starts from once more.
  writeRecordLines(writer, threads, 1, table.recordCount() - 1,
                   [&](TextLineWriter& out, std::int64_t firstCone, std::int64_t lastCone) {
                     LazyConeEnd from(table.recordAt(firstCone));
                     for (std::int64_t i = firstCone; i <= lastCone; ++i) {
                       LazyConeEnd to(table.recordAt(i + 1));
                       if (!isDegenerateCone(from, to)) writeCone(out, from.record(), to.record());
                       from = std::move(to);
                     }
                   });
  writer.writeLineBytes({"     }"});
}

}  // namespace ostrafel
