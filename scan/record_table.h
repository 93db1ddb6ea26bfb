// The records that the scan finds, one per accepted Transform line, in input
// order and numbered from 1.
#ifndef OSTRAFEL_SCAN_RECORD_TABLE_H_
#define OSTRAFEL_SCAN_RECORD_TABLE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "textio/byte_buffer.h"

namespace ostrafel {

// The texts of one record. They are held as bytes of the ANSI code page (the
// coordinate texts are number characters only, ASCII), so that a table of a
// million records stays small; the accessors give them as wide text.
class TransformRecord {
 public:
  enum Text { kDefName, kX, kY, kZ, kRadius, kTextCount };

  TransformRecord() = default;
  // A record of these texts, as the scanner makes them.
  TransformRecord(std::u16string_view defName, std::u16string_view x, std::u16string_view y,
                  std::u16string_view z, std::u16string_view radius);

  std::u16string defName() const { return wide(kDefName); }
  std::u16string xText() const { return wide(kX); }
  std::u16string yText() const { return wide(kY); }
  std::u16string zText() const { return wide(kZ); }
  std::u16string radiusText() const { return wide(kRadius); }
  // "<" + x + ", " + y + ", " + z + "> "
  std::u16string positionText() const;

  // The same texts as the bytes that the include file gets.
  std::string_view bytes(Text text) const {
    return std::string_view(base() + starts_[text], lengths_[text]);
  }

 private:
  friend class RecordTable;
  // A view of texts held by a table: `data` holds them one after the other.
  TransformRecord(const char* data, const std::array<std::size_t, kTextCount>& lengths)
      : data_(data), lengths_(lengths) {
    setStarts();
  }
  const char* base() const { return data_ != nullptr ? data_ : owned_.data(); }
  std::u16string wide(Text text) const;
  void setStarts() {
    std::size_t at = 0;
    for (int i = 0; i < kTextCount; ++i) {
      starts_[i] = at;
      at += lengths_[i];
    }
  }

  std::string owned_;  // the bytes of a record made alone
  const char* data_ = nullptr;  // or those of a table's record
  std::array<std::size_t, kTextCount> lengths_{};
  std::array<std::size_t, kTextCount> starts_{};
};

// True when `defName` begins with "pointData" (case counts).
bool isPointData(const TransformRecord& record);

class RecordTable {
 public:
  // Stores a copy of the record as number recordCount() + 1. The table grows
  // as needed; no record is ever dropped.
  void addRecord(const TransformRecord& record);
  // Record n, for n from 1 to recordCount(): a view that stays valid until
  // the next record is added.
  TransformRecord recordAt(std::int64_t n) const {
    if (n < 1 || n > recordCount()) noSuchRecord();
    const std::size_t end = ends_[static_cast<std::size_t>(n - 1)];
    const std::size_t start = n == 1 ? 0 : ends_[static_cast<std::size_t>(n - 2)];
    const char* trailer = bytes_.data() + end - 1 - static_cast<unsigned char>(bytes_.data()[end - 1]);
    std::array<std::size_t, TransformRecord::kTextCount> lengths;
    for (std::size_t& length : lengths) length = static_cast<std::size_t>(readBase128(trailer));
    return TransformRecord(bytes_.data() + start, lengths);
  }
  std::int64_t recordCount() const { return static_cast<std::int64_t>(ends_.size()); }
  std::int64_t pointDataCount() const { return pointDataCount_; }

  // Building a record in place, for the scanner: it appends the record's
  // texts in the order of TransformRecord::Text to recordBytes(), from
  // `start` = recordBytes().size() on, then calls closeRecord with their
  // lengths.
  ByteBuffer& recordBytes() { return bytes_; }
  void closeRecord(std::size_t start, const std::array<std::size_t, TransformRecord::kTextCount>& lengths);
  // Adds the records of `more` after this table's, in their order.
  void append(const RecordTable& more);

 private:
  [[noreturn]] static void noSuchRecord();
  // Every record's texts one after the other, then their lengths as a
  // trailer of base-128 numbers and the trailer's length in one byte.
  ByteBuffer bytes_;
  std::vector<std::uint64_t> ends_;  // where each record's bytes end
  std::int64_t pointDataCount_ = 0;
};

}  // namespace ostrafel

#endif  // OSTRAFEL_SCAN_RECORD_TABLE_H_
