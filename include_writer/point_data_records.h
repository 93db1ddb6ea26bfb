// Where the point-data records lie in a table that may hold others too.
#ifndef OSTRAFEL_INCLUDE_WRITER_POINT_DATA_RECORDS_H_
#define OSTRAFEL_INCLUDE_WRITER_POINT_DATA_RECORDS_H_

#include <cstdint>

#include "scan/record_table.h"

namespace ostrafel {

// The number of the first and of the last point-data record; 0 when the
// table holds none.
std::int64_t firstPointData(const RecordTable& table);
std::int64_t lastPointData(const RecordTable& table);

}  // namespace ostrafel

#endif  // OSTRAFEL_INCLUDE_WRITER_POINT_DATA_RECORDS_H_
