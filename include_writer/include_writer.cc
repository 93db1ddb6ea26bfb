#include "include_writer/include_writer.h"

#include "include_writer/include_sections.h"
#include "include_writer/record_chunks.h"

namespace ostrafel {

// The header always; the eight sections only when there is a point to
// describe, so that every section has at least one point-data record.
void writeInclude(TextLineWriter& writer, const RecordTable& table,
                  const std::u16string& baseName, PointArrayForm form,
                  const IncludeThreads& threads) {
  writeHeader(writer, baseName);
  if (table.pointDataCount() <= 0) return;
  // One pool for all the sections, started by the first that needs it.
  SectionThreads sectionThreads(threads);
  writePointArray(writer, table, form, &sectionThreads);
  writePrism(writer, table, baseName, PrismPlane::z, &sectionThreads);
  writePrism(writer, table, baseName, PrismPlane::y, &sectionThreads);
  writeLathe(writer, table, baseName, &sectionThreads);
  writeSweep(writer, table, baseName, SweepSpline::cubic, &sectionThreads);
  writeSweep(writer, table, baseName, SweepSpline::linear, &sectionThreads);
  writeSpheres(writer, table, baseName, &sectionThreads);
  writeCones(writer, table, baseName, &sectionThreads);
}

}  // namespace ostrafel
