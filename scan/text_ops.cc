#include "scan/text_ops.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace ostrafel {
namespace {

// The operations that values go through are written once for wide text and
// once more, for the scan's hot path, for bytes under a code page in which
// each byte is one character and ASCII stands for itself; both give the same
// characters.
template <class Char>
constexpr bool isDigit(Char c) {
  return c >= '0' && c <= '9';
}

// True for the characters that a number text may hold: digits, the decimal
// point, signs, the exponent letters and the space that separates values.
template <class Char>
constexpr bool isNumberCharacter(Char c) {
  return isDigit(c) || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E' || c == ' ';
}

template <class Char>
void appendNumberCharacters(std::basic_string_view<Char> text, std::basic_string<Char>& kept) {
  for (Char c : text) {
    if (isNumberCharacter(c)) kept.push_back(c);
  }
}

// Where trimDecimals cuts a number text whose first "." stands just before
// index `point`: the first `kept` characters stay, followed by the exponent
// at [exponentStart, exponentEnd) (empty when the digits after the point do
// not run into one).
struct DecimalCut {
  std::size_t kept;
  std::size_t exponentStart;
  std::size_t exponentEnd;
};

template <class Char>
DecimalCut decimalCut(std::basic_string_view<Char> text, std::size_t point) {
  const std::size_t length = text.size();
  std::size_t digitsEnd = point;  // index after the digits that follow the "."
  while (digitsEnd < length && isDigit(text[digitsEnd])) ++digitsEnd;
  if (digitsEnd < length && (text[digitsEnd] == 'e' || text[digitsEnd] == 'E')) {
    std::size_t exponentDigits = digitsEnd + 1;
    if (exponentDigits < length && (text[exponentDigits] == '+' || text[exponentDigits] == '-')) {
      ++exponentDigits;
    }
    std::size_t exponentEnd = exponentDigits;
    while (exponentEnd < length && isDigit(text[exponentEnd])) ++exponentEnd;
    if (exponentEnd > exponentDigits) {
      return {digitsEnd - point < 3 ? digitsEnd : point + 3, digitsEnd, exponentEnd};
    }
  }
  const std::size_t kept = std::min(length, point + 3);
  return {kept, kept, kept};
}

template <class Char>
std::basic_string<Char> trimmed(std::basic_string_view<Char> text) {
  using View = std::basic_string_view<Char>;
  const std::size_t found = text.find(Char('.'));
  if (found == View::npos) return std::basic_string<Char>(text);
  const DecimalCut cut = decimalCut(text, found + 1);
  std::basic_string<Char> result(text.substr(0, cut.kept));
  result.append(text.substr(cut.exponentStart, cut.exponentEnd - cut.exponentStart));
  return result;
}

// The number texts of a line as lineNumberTexts describes them.
template <class Char>
NumberTexts<Char> lineTexts(std::basic_string_view<Char> line, int count) {
  using View = std::basic_string_view<Char>;
  // The text after the first quote (the whole line without one), less its
  // last character.
  const std::size_t quote = line.find(Char('"'));
  View rest = quote == View::npos ? line : line.substr(quote + 1);
  if (!rest.empty()) rest.remove_suffix(1);
  NumberTexts<Char> texts;
  for (int i = 0; i < std::min(count, 2); ++i) {
    const std::size_t space = rest.find(Char(' '));
    if (space == View::npos) break;
    texts[static_cast<std::size_t>(i)] = {rest.substr(0, space), true};
    rest.remove_prefix(space + 1);
  }
  if (count == 3) texts[2] = {rest, false};
  return texts;
}

}  // namespace

std::int64_t textLength(std::u16string_view text) { return static_cast<std::int64_t>(text.size()); }

std::int64_t findText(std::u16string_view text, std::u16string_view pattern) {
  if (text.empty() || pattern.empty()) return 0;
  const std::size_t at = text.find(pattern);
  return at == std::u16string_view::npos ? 0 : static_cast<std::int64_t>(at) + 1;
}

std::u16string midText(std::u16string_view text, std::int64_t start, std::int64_t count) {
  if (count < 0) count = 0;
  if (start < 1) start = 1;
  const std::int64_t length = textLength(text);
  if (start > length) return std::u16string();
  // Compare with what is left rather than computing start + count, which
  // may overflow.
  const std::int64_t left = length - start + 1;
  const std::int64_t taken = count < left ? count : left;
  return std::u16string(text.substr(static_cast<std::size_t>(start - 1),
                                    static_cast<std::size_t>(taken)));
}

std::u16string midText(std::u16string_view text, std::int64_t start) {
  if (start < 1) start = 1;
  if (start > textLength(text)) return std::u16string();
  return std::u16string(text.substr(static_cast<std::size_t>(start - 1)));
}

std::u16string leftText(std::u16string_view text, std::int64_t count) {
  if (count < 0) count = 0;
  if (count > textLength(text)) count = textLength(text);
  return std::u16string(text.substr(0, static_cast<std::size_t>(count)));
}

std::u16string rightText(std::u16string_view text, std::int64_t count) {
  if (count < 0) count = 0;
  if (count > textLength(text)) count = textLength(text);
  return std::u16string(text.substr(text.size() - static_cast<std::size_t>(count)));
}

std::u16string trimDecimals(std::u16string_view text) { return trimmed(text); }

std::u16string flipSign(std::u16string_view text) {
  if (!text.empty() && text.front() == u'-') return std::u16string(text.substr(1));
  std::u16string flipped(u"-");
  flipped.append(text);
  return flipped;
}

NumberTexts<char> lineNumberTexts(std::string_view line, int count) { return lineTexts(line, count); }
NumberTexts<char16_t> lineNumberTexts(std::u16string_view line) { return lineTexts(line, 3); }

NumberTexts<char> valueNumberTexts(std::string_view value) {
  const auto separates = [](char c) { return c == ' ' || c == ','; };
  std::array<std::string_view, 3> numbers;
  std::size_t count = 0;
  std::size_t i = 0;
  while (count < 3) {
    while (i < value.size() && separates(value[i])) ++i;
    if (i == value.size()) break;
    const std::size_t start = i;
    while (i < value.size() && !separates(value[i])) ++i;
    numbers[count++] = value.substr(start, i - start);
  }
  // As the line of them one space apart is cut: each space ends a text
  // before the third, the last number is the third.
  NumberTexts<char> texts;
  if (count == 0) return texts;
  for (std::size_t k = 0; k + 1 < count; ++k) texts[k] = {numbers[k], true};
  texts[2] = {numbers[count - 1], false};
  return texts;
}

std::u16string valueText(const NumberText<char16_t>& number) {
  std::u16string kept;
  appendNumberCharacters(number.text, kept);
  if (number.spaced) kept.push_back(u' ');
  return trimmed(std::u16string_view(kept));
}

AttributeValues attributeValues(std::u16string_view line) {
  const NumberTexts<char16_t> texts = lineNumberTexts(line);
  return {valueText(texts[0]), valueText(texts[1]), valueText(texts[2])};
}

std::string_view recordNameOfDef(std::string_view def) {
  if (def.ends_with(kDefTail)) def.remove_suffix(kDefTail.size());
  return def;
}

NameSpan lineRecordName(std::size_t length, std::size_t quote) {
  const std::size_t start = quote == std::string_view::npos ? 0 : quote + 1;
  // The last character and the tail before it.
  const std::size_t cut = 1 + kDefTail.size();
  const std::size_t end = length > cut ? length - cut : 0;
  return {start, end > start ? end - start : 0};
}

namespace {

// 1 for the bytes that isNumberCharacter keeps, 0 for the others.
constexpr auto kNumberCharacters = [] {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; ++c) table[static_cast<std::size_t>(c)] = isNumberCharacter(static_cast<char>(c)) ? 1 : 0;
  return table;
}();

// Cuts the number text at [start, end of `out`) as trimDecimals does, where it
// lies.
void trimInPlace(ByteBuffer& out, std::size_t start) {
  char* text = out.data() + start;
  const std::size_t length = out.size() - start;
  if (length == 0) return;  // and an empty buffer may hold no bytes at all
  const void* dot = std::memchr(text, '.', length);
  if (dot == nullptr) return;
  const std::size_t point = static_cast<std::size_t>(static_cast<const char*>(dot) - text) + 1;
  const DecimalCut cut = decimalCut(std::string_view(text, length), point);
  const std::size_t exponent = cut.exponentEnd - cut.exponentStart;
  std::memmove(text + cut.kept, text + cut.exponentStart, exponent);
  out.truncate(start + cut.kept + exponent);
}

// Appends the value text of one piece of an attribute line, `piece` and a
// space after it where `space`: its number characters, cut as trimDecimals
// cuts, the sign changed where `flip`; gives its length.
std::size_t appendValueText(std::string_view piece, bool space, bool flip, ByteBuffer& out) {
  const std::size_t start = out.size();
  if (flip) out.push_back('-');  // flipSign's "-", taken out again below
  const std::size_t textStart = out.size();
  char* const kept = out.extend(piece.size() + (space ? 1 : 0));
  char* at = kept;
  for (char c : piece) {
    *at = c;
    at += kNumberCharacters[static_cast<unsigned char>(c)];
  }
  if (space) *at++ = ' ';
  out.truncate(textStart + static_cast<std::size_t>(at - kept));
  trimInPlace(out, textStart);
  if (flip && out.size() > textStart && out.data()[textStart] == '-') {
    // A leading "-" goes, with the one put in front of it.
    std::memmove(out.data() + start, out.data() + textStart + 1, out.size() - textStart - 1);
    out.truncate(out.size() - 2);
  }
  return out.size() - start;
}

}  // namespace

void appendValueTexts(const NumberTexts<char>& numbers, int count, bool flipFirst, ByteBuffer& out,
                      std::size_t* lengths) {
  for (int i = 0; i < count; ++i) {
    const NumberText<char>& number = numbers[static_cast<std::size_t>(i)];
    lengths[i] = appendValueText(number.text, number.spaced, flipFirst && i == 0, out);
  }
}

std::u16string decimalText(std::int64_t value) {
  // Work on the magnitude as unsigned, so that the lowest value has one too.
  std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value)
                                      : static_cast<std::uint64_t>(value);
  char16_t digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char16_t>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  std::u16string text;
  if (value < 0) text.push_back(u'-');
  while (n > 0) text.push_back(digits[--n]);
  return text;
}

}  // namespace ostrafel
