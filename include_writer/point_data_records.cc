/*
 * Scans the table's records, numbered from 1, which leaves 0 free to mean that none is point data;
 * each call reads the records anew.
 */
#include "include_writer/point_data_records.h"

namespace ostrafel {

std::int64_t firstPointData(const RecordTable& table) {
  for (std::int64_t i = 1; i <= table.recordCount(); ++i) {
    if (isPointData(table.recordAt(i))) return i;
  }
  return 0;
}

std::int64_t lastPointData(const RecordTable& table) {
  for (std::int64_t i = table.recordCount(); i >= 1; --i) {
    if (isPointData(table.recordAt(i))) return i;
  }
  return 0;
}

// Both ends are counted; with last below first the result is 0.
std::int64_t pointDataBetween(const RecordTable& table, std::int64_t first, std::int64_t last) {
  std::int64_t count = 0;
  for (std::int64_t i = first; i <= last; ++i) count += isPointData(table.recordAt(i)) ? 1 : 0;
  return count;
}

}  // namespace ostrafel
