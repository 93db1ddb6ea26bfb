#include "scan/record_table.h"

#include <string_view>

namespace ostrafel {

bool isPointData(const TransformRecord& record) {
  return std::u16string_view(record.defName).starts_with(u"pointData");
}

void RecordTable::addRecord(TransformRecord record) {
  if (isPointData(record)) ++pointDataCount_;
  records_.push_back(std::move(record));
}

const TransformRecord& RecordTable::recordAt(std::int64_t n) const {
  return records_.at(static_cast<std::size_t>(n - 1));
}

}  // namespace ostrafel
