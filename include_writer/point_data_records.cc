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

}  // namespace ostrafel
