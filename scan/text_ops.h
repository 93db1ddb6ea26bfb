// Text operations on wide text by which values are cut out of the input and
// counts become text. Positions are 1-based; a search that finds nothing
// gives 0; extraction clamps out-of-range positions and counts.
#ifndef OSTRAFEL_SCAN_TEXT_OPS_H_
#define OSTRAFEL_SCAN_TEXT_OPS_H_

#include <array>
#include <cstddef>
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

// The texts of a record, in one place for both readings of the file.
//
// A number text as a reading cuts it out of an attribute: its characters,
// and whether a space follows it there, which its value text keeps where
// the decimals leave it.
template <class Char>
struct NumberText {
  std::basic_string_view<Char> text;
  bool spaced = false;
};
template <class Char>
using NumberTexts = std::array<NumberText<Char>, 3>;

// The number texts of one attribute line such as `translation="1 2 3"`, as
// the line scan cuts them: the text after the line's first double quote
// (the whole line without one), less its last character, cut at its first
// two spaces, each of the first two pieces with its space. Where a space is
// missing, that piece is empty and the rest is the third. Of the bytes of a
// line, only the first `count` (1 to 3) are cut, the others left empty.
NumberTexts<char> lineNumberTexts(std::string_view line, int count = 3);
NumberTexts<char16_t> lineNumberTexts(std::u16string_view line);

// The number texts of an attribute value as the XML reading cuts it: its
// first three numbers, which runs of spaces and commas separate, cut as
// lineNumberTexts cuts the line that Blender's exporter writes of them
// (between double quotes, one space apart). So with two numbers the second
// is the third text, with one the first is.
NumberTexts<char> valueNumberTexts(std::string_view value);

// The value text of a number text: its characters that a number may hold
// (digits, ".", "+", "-", "e", "E" and spaces, its space after it too), so
// that nothing but number text reaches the include file, then cut as
// trimDecimals cuts.
std::u16string valueText(const NumberText<char16_t>& number);

// The three value texts of one attribute line: valueText of each of its
// lineNumberTexts.
struct AttributeValues {
  std::u16string first;
  std::u16string second;
  std::u16string third;
};
AttributeValues attributeValues(std::u16string_view line);

// valueText on bytes, for a code page in which each byte is one character
// and the ASCII bytes stand for themselves: appends the value texts of the
// first `count` (1 to 3) of `numbers`, as bytes (ASCII only), to `out` one
// after the other and puts their lengths into `lengths`. With `flipFirst`
// the first text is appended as flipSign makes it. Allocates nothing but
// room in `out`.
void appendValueTexts(const NumberTexts<char>& numbers, int count, bool flipFirst, ByteBuffer& out,
                      std::size_t* lengths);

// The tail that Blender's exporter gives the DEF name of every Transform,
// which a record's name leaves out.
inline constexpr std::string_view kDefTail = "_TRANSFORM";

// The name of a record that the XML reading finds, from its DEF value: the
// value less its kDefTail where it ends in it.
std::string_view recordNameOfDef(std::string_view def);

// Where the name of a record that the line scan finds lies in the text of
// its line from "Transform DEF=" on: after the first double quote before
// the last character (from the start without one) up to the last character
// but spaces and tabs, the closing quote in Blender's layout, less the
// kDefTail before it, which every Transform line of that layout ends in;
// empty where the text is too short for that. `length` counts the text's
// characters up to that last one, `quote` is where the quote stands (npos
// for none).
struct NameSpan {
  std::size_t start;
  std::size_t length;
};
NameSpan lineRecordName(std::size_t length, std::size_t quote);
// The same of the text itself.
template <class Char>
NameSpan lineRecordName(std::basic_string_view<Char> fromDef) {
  const std::size_t quote =
      fromDef.empty() ? fromDef.npos : fromDef.substr(0, fromDef.size() - 1).find(Char('"'));
  while (!fromDef.empty() && (fromDef.back() == Char(' ') || fromDef.back() == Char('\t'))) {
    fromDef.remove_suffix(1);
  }
  return lineRecordName(fromDef.size(), quote);
}

// The base-10 text of a signed 64-bit integer: "-" before a negative value,
// no plus sign, leading zeros, spaces or grouping.
std::u16string decimalText(std::int64_t value);

}  // namespace ostrafel

#endif  // OSTRAFEL_SCAN_TEXT_OPS_H_
