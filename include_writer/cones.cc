#include "include_writer/degenerate_cone.h"
#include "include_writer/include_sections.h"
#include "include_writer/line_pieces.h"
#include "include_writer/record_chunks.h"

namespace ostrafel {

// One cone from each record to the next, every record, each end with its
// record's radius. A cone whose two ends are one point is left out: POV-Ray
// would refuse it and with it the whole file. Records at one place follow
// each other in real files, where transforms are nested. Each record's
// position is parsed once, for both cones that meet there, unless the
// caller's pass over the records found the cones to leave out already.
void writeCones(TextLineWriter& writer, const RecordTable& table, const std::u16string& baseName,
                const std::vector<bool>* leftOutCones, SectionThreads* threads) {
  writer.writeLineBytes({""});
  writer.writeLineBytes({"//--- plotted cones"});
  writer.writeLineBytes({"#declare ", prefixBytes(baseName), "_cones ="});
  writer.writeLineBytes({"union {"});
  const std::int64_t records = table.recordCount();
  const auto writeCone = [](TextLineWriter& out, const TransformRecord& from, const TransformRecord& to) {
    writeLinePieces(out, "     cone{<", xOf(from), ", ", yOf(from), ", ", zOf(from), "> ", ",",
                    radiusOf(from), ",<", xOf(to), ", ", yOf(to), ", ", zOf(to), "> ", ",",
                    radiusOf(to), "}");
  };
  // Cone i runs from record i to record i + 1; a chunk of cones reads the
  // record it starts from once more.
  if (records > 1 && leftOutCones != nullptr &&
      leftOutCones->size() == static_cast<std::size_t>(records - 1)) {
    writeRecordLines(writer, threads, 1, records - 1,
                     [&](TextLineWriter& out, std::int64_t firstCone, std::int64_t lastCone) {
                       TransformRecord from = table.recordAt(firstCone);
                       for (std::int64_t i = firstCone; i <= lastCone; ++i) {
                         const TransformRecord to = table.recordAt(i + 1);
                         if (!(*leftOutCones)[static_cast<std::size_t>(i - 1)]) writeCone(out, from, to);
                         from = to;
                       }
                     });
  } else {
    writeRecordLines(writer, threads, 1, records - 1,
                     [&](TextLineWriter& out, std::int64_t firstCone, std::int64_t lastCone) {
                       TransformRecord from = table.recordAt(firstCone);
                       ConeEnd fromEnd = coneEndOf(from);
                       for (std::int64_t i = firstCone; i <= lastCone; ++i) {
                         const TransformRecord to = table.recordAt(i + 1);
                         const ConeEnd toEnd = coneEndOf(to);
                         if (!isDegenerateCone(from, fromEnd, to, toEnd)) writeCone(out, from, to);
                         from = to;
                         fromEnd = toEnd;
                       }
                     });
  }
  writer.writeLineBytes({"     }"});
}

}  // namespace ostrafel
