// Windows-1252 in both directions, all 256 byte values one to one: the five
// bytes that the code page leaves undefined map to U+0081, U+008D, U+008F,
// U+0090 and U+009D, as Windows maps them. Both directions go through
// tables, one lookup a character.
#include "text/code_page.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace ostrafel {
namespace {

constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The character of each byte.
constexpr auto kDecode = [] {
  std::array<char16_t, 256> table{};
  for (int b = 0; b < 256; ++b) {
    table[static_cast<std::size_t>(b)] =
        (b >= 0x80 && b < 0xA0) ? kHighControls[static_cast<std::size_t>(b - 0x80)] : static_cast<char16_t>(b);
  }
  return table;
}();

// The byte of each character below U+0100: the character itself, but for
// U+0080 to U+009F, of which only the five undefined bytes' own characters
// are in the code page.
constexpr auto kEncodeLow = [] {
  std::array<char, 256> table{};
  for (int c = 0; c < 256; ++c) table[static_cast<std::size_t>(c)] = (c >= 0x80 && c < 0xA0) ? '?' : static_cast<char>(c);
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] < 0x100) table[kHighControls[i]] = static_cast<char>(0x80 + i);
  }
  return table;
}();

char encodeHigh(char16_t c) {
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == c) return static_cast<char>(0x80 + i);
  }
  return '?';
}

// Eight lookups a step, then the rest one by one: one test of the loop for
// eight bytes.
void decodeInto(std::string_view bytes, char16_t* out) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* const end = in + bytes.size();
  for (; end - in >= 8; in += 8, out += 8) {
    for (int k = 0; k < 8; ++k) out[k] = kDecode[in[k]];
  }
  for (; in != end; ++in) *out++ = kDecode[*in];
}

// True when none of the eight characters from `text` is above U+00FF.
bool eightBelow100(const char16_t* text) {
  std::uint64_t a = 0, b = 0;
  std::memcpy(&a, text, 8);
  std::memcpy(&b, text + 4, 8);
  return ((a | b) & 0xFF00FF00FF00FF00u) == 0;
}

}  // namespace

std::u16string decodeAnsi(std::string_view bytes) {
  std::u16string text(bytes.size(), u'\0');
  decodeInto(bytes, text.data());
  return text;
}

void decodeAnsi(std::string_view bytes, std::u16string& out) {
  out.resize(bytes.size());
  decodeInto(bytes, out.data());
}

void encodeAnsi(std::u16string_view text, std::string& out) {
  const std::size_t start = out.size();
  out.resize(start + text.size());
  char* to = out.data() + start;
  const char16_t* from = text.data();
  const char16_t* const end = from + text.size();
  while (from != end) {
    // Eight characters below U+0100 at once: each is its table's byte.
    while (end - from >= 8 && eightBelow100(from)) {
      for (int k = 0; k < 8; ++k) to[k] = kEncodeLow[from[k]];
      to += 8;
      from += 8;
    }
    if (from == end) break;
    const char16_t c = *from++;
    if (c < 0x100) {
      *to++ = kEncodeLow[c];
      continue;
    }
    // A character outside the 16-bit range (a surrogate pair) is one "?".
    if (c >= 0xD800 && c < 0xDC00 && from != end && *from >= 0xDC00 && *from < 0xE000) ++from;
    *to++ = encodeHigh(c);
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
}

}  // namespace ostrafel
