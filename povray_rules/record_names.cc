/*
 * Turns the bytes of DEF names into text for warnings. namesAreUtf8 judges a table's names
 * together, and its answer is what the `utf8` parameters of the other two functions expect;
 * without it the bytes are read by the ANSI code page. utf8SequenceAt does the checking, and
 * appendUtf8Character relies on that, since it tests nothing itself.
 */
#include "povray_rules/record_names.h"

#include <algorithm>

#include "povray_rules/warning_texts.h"
#include "textio/code_page.h"

namespace ostrafel {
namespace {

using namespace warning_text;

// The length of the UTF-8 sequence that starts at bytes[i], 0 where none
// starts there (a stray byte, an overlong form, a surrogate, a cut end).
std::size_t utf8SequenceAt(std::string_view bytes, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // Only the second byte has narrower bounds: below 0xA0 the form is overlong, and after 0xED
    // anything above 0x9F is a surrogate.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + length > bytes.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char c = byte(i + k);
    if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

// The characters of the valid UTF-8 sequence of `length` bytes at bytes[i].
void appendUtf8Character(std::string_view bytes, std::size_t i, std::size_t length, std::u16string& out) {
  const auto byte = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(bytes[k])); };
  // The shift leaves the lead byte's value bits: for 0xC3 0xA9 the mask is 0x1F, giving 3, and the
  // next step makes 0xE9.
  char32_t c = length == 1 ? byte(i) : byte(i) & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (byte(i + k) & 0x3F);
  if (c >= 0x10000) {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(c));
  }
}

}  // namespace

bool namesAreUtf8(const RecordTable& table) {
  bool beyondAscii = false;
  for (std::int64_t n = 1; n <= table.recordCount(); ++n) {
    const std::string_view name = table.recordAt(n).bytes(TransformRecord::kDefName);
    for (std::size_t i = 0; i < name.size();) {
      const std::size_t length = utf8SequenceAt(name, i);
      if (length == 0) return false;
      beyondAscii = beyondAscii || length > 1;
      i += length;
    }
  }
  // False for names that are all ASCII, and for an empty table.
  return beyondAscii;
}

std::u16string decodedNameStart(std::string_view bytes, std::size_t characters, bool utf8) {
  if (!utf8) return decodeAnsiPrefix(bytes, characters);
  std::u16string text;
  // The limit counts UTF-16 units before each character, so a surrogate pair can take the text one
  // unit past it.
  for (std::size_t i = 0; i < bytes.size() && text.size() < characters;) {
    // At least 1, or a bad byte would hold the loop in place forever.
    const std::size_t length = std::max<std::size_t>(utf8SequenceAt(bytes, i), 1);
    if (length == 1 && static_cast<unsigned char>(bytes[i]) >= 0x80) {
      text.push_back(u'\uFFFD');
    } else {
      appendUtf8Character(bytes, i, length, text);
    }
    i += length;
  }
  return text;
}

std::u16string recordNameText(const RecordTable& table, const ScanFacts& facts, std::int64_t n, bool utf8) {
  // "Transform DEF=", a quote and one character more than a warning shows.
  constexpr std::size_t kSource = 14 + 1 + kLongestShownName + 1;
  std::u16string text =
      u"\"" + shownName(decodedNameStart(table.recordAt(n).bytes(TransformRecord::kDefName), kSource, utf8)) + u"\"";
  // Records count from 1, their places from 0; a record without a place gets no line number.
  const std::size_t i = static_cast<std::size_t>(n - 1);
  if (i < facts.records.size()) text += u" (line " + number(facts.records.lineAt(i)) + u")";
  return text;
}

}  // namespace ostrafel
