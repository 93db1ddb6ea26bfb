// Pieces of the include's lines as bytes, for the sections that format their
// lines straight into the writer's buffer.
#ifndef OSTRAFEL_INCLUDE_WRITER_LINE_PIECES_H_
#define OSTRAFEL_INCLUDE_WRITER_LINE_PIECES_H_

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "include_writer/declared_names.h"
#include "scan/record_table.h"
#include "textio/text_line_writer.h"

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
inline std::string prefixBytes(const std::u16string& baseName) { return identifierPrefixBytes(baseName); }

// One line of the include from its pieces, for the lines written per
// record: the fixed texts, string literals, are copied by their size known
// at compile time, the records' texts by copyPiece, straight into the
// writer's buffer; where it has not the room, the pieces go through
// writeLineBytes, which makes it.
template <std::size_t N>
constexpr std::size_t pieceSize(const char (&)[N]) {
  return N - 1;
}
inline std::size_t pieceSize(std::string_view piece) { return piece.size(); }

template <std::size_t N>
char* putPiece(char* out, const char (&literal)[N]) {
  std::memcpy(out, literal, N - 1);
  return out + N - 1;
}
inline char* putPiece(char* out, std::string_view piece) {
  copyPiece(out, piece.data(), piece.size());
  return out + piece.size();
}

template <typename... Pieces>
void writeLinePieces(TextLineWriter& writer, const Pieces&... pieces) {
  const std::size_t size = (pieceSize(pieces) + ...);
  if (char* room = writer.roomForLine(size)) {
    ((room = putPiece(room, pieces)), ...);
    writer.lineFilled(size);
    return;
  }
  writer.writeLineBytes({std::string_view(pieces)...});
}

inline std::string_view defNameOf(const TransformRecord& r) { return r.bytes(TransformRecord::kDefName); }
inline std::string_view xOf(const TransformRecord& r) { return r.bytes(TransformRecord::kX); }
inline std::string_view yOf(const TransformRecord& r) { return r.bytes(TransformRecord::kY); }
inline std::string_view zOf(const TransformRecord& r) { return r.bytes(TransformRecord::kZ); }
inline std::string_view radiusOf(const TransformRecord& r) { return r.bytes(TransformRecord::kRadius); }

}  // namespace ostrafel

#endif  // OSTRAFEL_INCLUDE_WRITER_LINE_PIECES_H_
