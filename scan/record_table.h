// The records that the scan finds, one per accepted Transform line, in input
// order and numbered from 1.
#ifndef OSTRAFEL_SCAN_RECORD_TABLE_H_
#define OSTRAFEL_SCAN_RECORD_TABLE_H_

#include <cstdint>
#include <string>
#include <vector>

namespace ostrafel {

struct TransformRecord {
  std::u16string defName;
  std::u16string xText;
  std::u16string yText;
  std::u16string zText;
  std::u16string positionText;  // "<" + x + ", " + y + ", " + z + "> "
  std::u16string radiusText;
};

// True when `defName` begins with "pointData" (case counts).
bool isPointData(const TransformRecord& record);

class RecordTable {
 public:
  // Stores the record as number recordCount() + 1. The table grows as
  // needed; no record is ever dropped.
  void addRecord(TransformRecord record);
  // Record n, for n from 1 to recordCount().
  const TransformRecord& recordAt(std::int64_t n) const;
  std::int64_t recordCount() const { return static_cast<std::int64_t>(records_.size()); }
  std::int64_t pointDataCount() const { return pointDataCount_; }

 private:
  std::vector<TransformRecord> records_;
  std::int64_t pointDataCount_ = 0;
};

}  // namespace ostrafel

#endif  // OSTRAFEL_SCAN_RECORD_TABLE_H_
