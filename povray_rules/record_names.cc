/*
 * Turns the raw bytes of a record's name into the quoted text of a warning, decoding little more
 * than is shown. The decoder is chosen once for the whole table, so that all names in the warnings
 * are read the same way.
 */
#include "povray_rules/record_names.h"

#include "povray_rules/warning_texts.h"
#include "text/code_page.h"
#include "text/utf8.h"

namespace ostrafel {

using namespace warning_text;

bool namesAreUtf8(const RecordTable& table) {
  bool beyondAscii = false;
  for (std::int64_t n = 1; n <= table.recordCount(); ++n) {
    const std::string_view name = table.recordAt(n).bytes(TransformRecord::kDefName);
    for (std::size_t i = 0; i < name.size();) {
      // An ASCII byte, as most names hold only, is a sequence of its own.
      if (static_cast<unsigned char>(name[i]) < 0x80) {
        ++i;
        continue;
      }
      const std::size_t length = utf8SequenceAt(name, i).length;
      // One malformed sequence in one name settles the answer for the whole table.
      if (length == 0) return false;
      beyondAscii = true;
      i += length;
    }
  }
  return beyondAscii;
}

std::u16string decodedNameStart(std::string_view bytes, std::size_t characters, bool utf8) {
  if (!utf8) return decodeAnsiPrefix(bytes, characters);
  std::u16string text;
  // The limit counts UTF-16 units, so a code point beyond U+FFFF takes two and may pass it by one.
  for (std::size_t i = 0; i < bytes.size() && text.size() < characters;) {
    const Utf8Sequence sequence = utf8SequenceAt(bytes, i);
    if (sequence.length == 0) {
      text.push_back(u'\uFFFD');
      // Skipping a single byte lets decoding resume at the next valid sequence.
      ++i;
    } else {
      appendUtf16(text, sequence.codePoint);
      i += sequence.length;
    }
  }
  return text;
}

std::u16string recordNameText(const RecordTable& table, const ScanFacts& facts, std::int64_t n, bool utf8) {
  // "Transform DEF=", a quote and one character more than a warning shows.
  constexpr std::size_t kSource = 14 + 1 + kLongestShownName + 1;
  // The extra character lets shownName see that a name is too long and add its dots.
  std::u16string text =
      u"\"" + shownName(decodedNameStart(table.recordAt(n).bytes(TransformRecord::kDefName), kSource, utf8)) + u"\"";
  const std::size_t i = static_cast<std::size_t>(n - 1);
  if (i < facts.records.size()) text += u" (line " + number(facts.records.lineAt(i)) + u")";
  return text;
}

}  // namespace ostrafel
