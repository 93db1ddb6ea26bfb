#include "scan/text_ops.h"

namespace ostrafel {
namespace {

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// True for the characters that a number text may hold: digits, the decimal
// point, signs, the exponent letters and the space that separates values.
bool isNumberCharacter(char16_t c) {
  return isDigit(c) || c == u'.' || c == u'+' || c == u'-' || c == u'e' || c == u'E' ||
         c == u' ';
}

std::u16string numberCharactersOf(std::u16string_view text) {
  std::u16string kept;
  kept.reserve(text.size());
  for (char16_t c : text) {
    if (isNumberCharacter(c)) kept.push_back(c);
  }
  return kept;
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

std::u16string trimDecimals(std::u16string_view text) {
  const std::int64_t point = findText(text, u".");
  if (point == 0) return std::u16string(text);
  // Look for digits, then an exponent, directly after the point.
  const std::size_t length = text.size();
  std::size_t digitsEnd = static_cast<std::size_t>(point);  // index after the "."
  while (digitsEnd < length && isDigit(text[digitsEnd])) ++digitsEnd;
  if (digitsEnd < length && (text[digitsEnd] == u'e' || text[digitsEnd] == u'E')) {
    std::size_t exponentDigits = digitsEnd + 1;
    if (exponentDigits < length && (text[exponentDigits] == u'+' || text[exponentDigits] == u'-')) {
      ++exponentDigits;
    }
    std::size_t exponentEnd = exponentDigits;
    while (exponentEnd < length && isDigit(text[exponentEnd])) ++exponentEnd;
    if (exponentEnd > exponentDigits) {
      const std::size_t keptDigits = digitsEnd - static_cast<std::size_t>(point) < 3
                                         ? digitsEnd
                                         : static_cast<std::size_t>(point) + 3;
      std::u16string result(text.substr(0, keptDigits));
      result.append(text.substr(digitsEnd, exponentEnd - digitsEnd));
      return result;
    }
  }
  return leftText(text, point + 3);
}

std::u16string flipSign(std::u16string_view text) {
  if (!text.empty() && text.front() == u'-') return std::u16string(text.substr(1));
  std::u16string flipped(u"-");
  flipped.append(text);
  return flipped;
}

AttributeValues attributeValues(std::u16string_view line) {
  const std::int64_t quote = findText(line, u"\"");
  const std::u16string afterQuote = midText(line, quote + 1);
  const std::u16string inner = midText(afterQuote, 1, textLength(afterQuote) - 1);
  const std::int64_t space1 = findText(inner, u" ");
  const std::u16string first = midText(inner, 1, space1);
  const std::u16string rest = midText(inner, space1 + 1);
  const std::int64_t space2 = findText(rest, u" ");
  const std::u16string second = midText(rest, 1, space2);
  const std::u16string third = midText(rest, space2 + 1);
  return {trimDecimals(numberCharactersOf(first)), trimDecimals(numberCharactersOf(second)),
          trimDecimals(numberCharactersOf(third))};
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
