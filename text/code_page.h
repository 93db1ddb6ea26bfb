// Conversion between the bytes of the 8-bit text files and wide text, in the
// system's ANSI code page (Windows-1252 where the platform has none).
#ifndef OSTRAFEL_TEXT_CODE_PAGE_H_
#define OSTRAFEL_TEXT_CODE_PAGE_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace ostrafel {

// Decodes bytes of the ANSI code page into wide text.
std::u16string decodeAnsi(std::string_view bytes);
// The same text in `out`, whose room is reused: for a loop that decodes one
// line after another.
void decodeAnsi(std::string_view bytes, std::u16string& out);

// The first `count` characters of decodeAnsi(bytes), or all of them when
// there are fewer, decoding little more of the bytes than they take: for the
// start of a text that may be megabytes long.
std::u16string decodeAnsiPrefix(std::string_view bytes, std::size_t count);

// Encodes wide text into the ANSI code page, appending to `out`. A character
// that the code page cannot represent becomes the platform's replacement
// ("?" under Windows-1252 here).
void encodeAnsi(std::u16string_view text, std::string& out);

// True when each byte of the ANSI code page is one character and the ASCII
// bytes stand for themselves, so that a search for ASCII text in undecoded
// bytes finds exactly what a search in the decoded text would.
#ifdef _WIN32
bool ansiKeepsAscii();
#else
inline bool ansiKeepsAscii() { return true; }  // Windows-1252
#endif

}  // namespace ostrafel

#endif  // OSTRAFEL_TEXT_CODE_PAGE_H_
