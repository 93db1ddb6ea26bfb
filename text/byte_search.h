// Searches of bytes a block of 16 at a time, for the loops that pass over
// long stretches of text: the line ends among them, and the first of a few
// bytes that end a stretch.
#ifndef OSTRAFEL_TEXT_BYTE_SEARCH_H_
#define OSTRAFEL_TEXT_BYTE_SEARCH_H_

#include <cstddef>
#include <string_view>

namespace ostrafel {

// The line ends in `bytes`: each LF and each CR, a CR LF once. `afterCr`
// says that the byte before them was a CR, so that an LF first adds none.
std::size_t countLineEnds(std::string_view bytes, bool afterCr);

// The first byte from `p` on, before `end`, that is one of `stops` (the
// first kMostStops of them), or `end`.
inline constexpr std::size_t kMostStops = 8;
const char* findFirstOf(const char* p, const char* end, std::string_view stops);

// The first byte from `p` on, before `end`, that is `a`, `b`, an LF or a CR,
// or `end`: findFirstOf for those four, 64 bytes at a time, for the long
// stretches that are passed over whole.
const char* findFirstOfOrLineEnd(const char* p, const char* end, char a, char b);

}  // namespace ostrafel

#endif  // OSTRAFEL_TEXT_BYTE_SEARCH_H_
