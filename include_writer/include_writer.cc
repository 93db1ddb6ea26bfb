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
  writePointArray(writer, table, form, threads);
  writePrism(writer, table, baseName, PrismPlane::z, threads);
  writePrism(writer, table, baseName, PrismPlane::y, threads);
  writeLathe(writer, table, baseName, threads);
  writeSweep(writer, table, baseName, SweepSpline::cubic, threads);
  writeSweep(writer, table, baseName, SweepSpline::linear, threads);
  writeSpheres(writer, table, baseName, threads);
  writeCones(writer, table, baseName, threads);
}

}  // namespace ostrafel
