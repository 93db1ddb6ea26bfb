#include "text/code_page.h"

namespace ostrafel {

std::u16string decodeAnsiPrefix(std::string_view bytes, std::size_t count) {
  if (ansiKeepsAscii()) return decodeAnsi(bytes.substr(0, count));
  // Otherwise a character takes up to four bytes, and a character that the
  // cut splits decodes to at most three replacements at the end: with four
  // more than `count` characters from the bytes taken, the first `count` are
  // those of the whole text.
  const std::size_t taken = 4 * (count + 4);
  if (taken < bytes.size()) {
    std::u16string text = decodeAnsi(bytes.substr(0, taken));
    if (text.size() >= count + 4) {
      text.resize(count);
      return text;
    }
  }
  std::u16string text = decodeAnsi(bytes);
  if (text.size() > count) text.resize(count);
  return text;
}

}  // namespace ostrafel
