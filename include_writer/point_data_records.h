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
// How many of the records first to last are point data.
std::int64_t pointDataBetween(const RecordTable& table, std::int64_t first, std::int64_t last);

}  // namespace ostrafel

#endif  // OSTRAFEL_INCLUDE_WRITER_POINT_DATA_RECORDS_H_
