// Text operations on wide text by which values are cut out of the input and
// counts become text. Positions are 1-based; a search that finds nothing
// gives 0; extraction clamps out-of-range positions and counts.
#ifndef OSTRAFEL_SCAN_TEXT_OPS_H_
#define OSTRAFEL_SCAN_TEXT_OPS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "textio/byte_buffer.h"

namespace ostrafel {

// The number of characters of `text`.
std::int64_t textLength(std::u16string_view text);

// Position of the first occurrence of `pattern` in `text` (case counts), or
// 0; also 0 when either is empty.
std::int64_t findText(std::u16string_view text, std::u16string_view pattern);

// At most `count` characters of `text` from position `start`. A start below
// 1 counts as 1, a negative count as 0; a start beyond the end gives empty
// text.
std::u16string midText(std::u16string_view text, std::int64_t start, std::int64_t count);
// The characters of `text` from position `start` (or from the first, for a
// start below 1) to the end.
std::u16string midText(std::u16string_view text, std::int64_t start);

// The first / last `count` characters of `text`, the count clamped to the
// range from 0 to the length.
std::u16string leftText(std::u16string_view text, std::int64_t count);
std::u16string rightText(std::u16string_view text, std::int64_t count);

// `text` cut three characters after its first ".". A text without "." comes
// back whole. When the digits after the "." run directly into an exponent
// (e or E, an optional sign, one or more digits), at most three of the
// digits are kept and the exponent follows them; what comes after the
// exponent is dropped.
std::u16string trimDecimals(std::u16string_view text);

// `text` with its sign changed: a leading "-" goes, any other text gets one.
std::u16string flipSign(std::u16string_view text);

// The three values of one attribute line such as `translation="1 2 3"`.
struct AttributeValues {
  std::u16string first;
  std::u16string second;
  std::u16string third;
};

// Splits the text after the line's first double quote, less its last
// character, at its first two spaces. Each piece keeps only digits, ".",
// "+", "-", "e", "E" and spaces, so that nothing but number text reaches the
// include file, and is then passed through trimDecimals.
AttributeValues attributeValues(std::u16string_view line);

// attributeValues on the bytes of a line, for a code page in which each byte
// is one character and the ASCII bytes stand for themselves: appends the
// first `count` (1 to 3) of the same texts, as bytes (ASCII only), to `out`
// one after the other and puts their lengths into `lengths`. With
// `flipFirst` the first text is appended as flipSign makes it. Allocates
// nothing but room in `out`.
void appendAttributeValues(std::string_view line, int count, bool flipFirst, ByteBuffer& out,
                           std::size_t* lengths);

// The base-10 text of a signed 64-bit integer: "-" before a negative value,
// no plus sign, leading zeros, spaces or grouping.
std::u16string decimalText(std::int64_t value);

}  // namespace ostrafel

#endif  // OSTRAFEL_SCAN_TEXT_OPS_H_
