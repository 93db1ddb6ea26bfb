// Pieces of the include's lines as bytes, for the sections that format their
// lines straight into the writer's buffer.
#ifndef OSTRAFEL_INCLUDE_WRITER_LINE_PIECES_H_
#define OSTRAFEL_INCLUDE_WRITER_LINE_PIECES_H_

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "include_writer/declared_names.h"
#include "scan/record_table.h"

namespace ostrafel {

// The text of decimalText(value), as bytes.
class DecimalBytes {
 public:
  explicit DecimalBytes(std::int64_t value) {
    length_ = static_cast<std::size_t>(std::to_chars(digits_, digits_ + sizeof digits_, value).ptr - digits_);
  }
  operator std::string_view() const { return std::string_view(digits_, length_); }

 private:
  char digits_[24];
  std::size_t length_ = 0;
};

// identifierPrefix(baseName), as bytes: it holds only A-Z, a-z, 0-9 and "_".
inline std::string prefixBytes(const std::u16string& baseName) {
  const std::u16string prefix = identifierPrefix(baseName);
  return std::string(prefix.begin(), prefix.end());
}

inline std::string_view defNameOf(const TransformRecord& r) { return r.bytes(TransformRecord::kDefName); }
inline std::string_view xOf(const TransformRecord& r) { return r.bytes(TransformRecord::kX); }
inline std::string_view yOf(const TransformRecord& r) { return r.bytes(TransformRecord::kY); }
inline std::string_view zOf(const TransformRecord& r) { return r.bytes(TransformRecord::kZ); }
inline std::string_view radiusOf(const TransformRecord& r) { return r.bytes(TransformRecord::kRadius); }

}  // namespace ostrafel

#endif  // OSTRAFEL_INCLUDE_WRITER_LINE_PIECES_H_
