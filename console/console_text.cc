/*
 * Builds a changed copy of the text, one UTF-16 unit at a time; surrogates match no test and pass
 * through unchanged.
 */
#include "console/console_text.h"

namespace ostrafel {

std::u16string withCrLfLineEnds(std::u16string_view text) {
  std::u16string lines;
  lines.reserve(text.size());
  for (const char16_t c : text) {
    if (c == u'\n') lines.push_back(u'\r');
    lines.push_back(c);
  }
  return lines;
}

std::u16string escapeControls(std::u16string_view name) {
  std::u16string shown;
  shown.reserve(name.size());
  for (const char16_t c : name) {
    // Three octal digits suffice up to 0x9F, which splits into 2, 3 and 7 and gives "\237".
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      shown += {u'\\', static_cast<char16_t>(u'0' + ((c >> 6) & 7)),
                static_cast<char16_t>(u'0' + ((c >> 3) & 7)), static_cast<char16_t>(u'0' + (c & 7))};
    } else {
      shown.push_back(c);
    }
  }
  return shown;
}

}  // namespace ostrafel
