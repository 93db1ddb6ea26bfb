// UTF-8, the one codec of the program: the code point of a well-formed
// sequence, and the bytes and UTF-16 units of a code point.
#ifndef OSTRAFEL_TEXT_UTF8_H_
#define OSTRAFEL_TEXT_UTF8_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace ostrafel {

struct Utf8Sequence {
  char32_t codePoint = 0;
  std::size_t length = 0;  // 0: no well-formed sequence starts there
};

// The sequence that starts at bytes[at] (at < bytes.size()): none for a
// stray byte, an overlong form, a surrogate, a code point past U+10FFFF or
// a sequence that the end cuts.
Utf8Sequence utf8SequenceAt(std::string_view bytes, std::size_t at);

// Appends the UTF-8 bytes of `codePoint` (at most U+10FFFF).
void appendUtf8(std::string& out, char32_t codePoint);

// Appends the UTF-16 units of `codePoint`: a surrogate pair past U+FFFF.
void appendUtf16(std::u16string& out, char32_t codePoint);

}  // namespace ostrafel

#endif  // OSTRAFEL_TEXT_UTF8_H_
