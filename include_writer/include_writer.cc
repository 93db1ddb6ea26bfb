#include "include_writer/include_writer.h"

#include "include_writer/include_sections.h"

namespace ostrafel {

// The header always; the eight sections only when there is a point to
// describe, so that every section has at least one point-data record.
void writeInclude(TextLineWriter& writer, const RecordTable& table,
                  const std::u16string& baseName, PointArrayForm form,
                  const std::vector<bool>* leftOutCones) {
  writeHeader(writer, baseName);
  if (table.pointDataCount() <= 0) return;
  writePointArray(writer, table, form);
  writePrism(writer, table, baseName, PrismPlane::z);
  writePrism(writer, table, baseName, PrismPlane::y);
  writeLathe(writer, table, baseName);
  writeSweep(writer, table, baseName, SweepSpline::cubic);
  writeSweep(writer, table, baseName, SweepSpline::linear);
  writeSpheres(writer, table, baseName);
  writeCones(writer, table, baseName, leftOutCones);
}

}  // namespace ostrafel
