/*
 * Converts between the bytes of POSIX interfaces and UTF-16 so that any byte string comes back
 * unchanged from fromNative followed by toNative. fromNative decodes each well-formed UTF-8
 * sequence and turns any other byte into one lone low surrogate, which toNative turns back into
 * that byte. This is unambiguous because sequenceLength rejects encoded surrogates, so a lone one
 * in the result can only be an escape.
 */
#include "textio/native_text.h"

#include <cstdint>

namespace ostrafel {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // U+DC80..U+DCFF stand for bytes 80..FF

void appendCodePoint(std::u16string& out, std::uint32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    // The 20 bits left are split into two halves of 10: U+1F600 gives 0xF600, hence 0xD83D and
    // 0xDE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

// Length of the well-formed UTF-8 sequence at bytes[i], or 0.
std::size_t sequenceLength(std::string_view bytes, std::size_t i, std::uint32_t& cp) {
  const auto b0 = static_cast<unsigned char>(bytes[i]);
  std::size_t n;
  std::uint32_t min;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  } else if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + n > bytes.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(bytes[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms, values past Unicode's end and encoded surrogates count as malformed; ED A0 80,
  // which would be U+D800, becomes three escapes. `cp` has been written by then, so it means
  // something only when the result is not 0.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return 0;
  return n;
}

void appendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

std::u16string fromNative(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    std::uint32_t cp = 0;
    const std::size_t n = sequenceLength(bytes, i, cp);
    if (n == 0) {
      // Only one byte is escaped before decoding starts again, so a valid character right after a
      // broken lead byte is kept. The byte is at least 0x80 here, since a smaller one is a
      // sequence by itself.
      out.push_back(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[i])));
      ++i;
    } else {
      appendCodePoint(out, cp);
      i += n;
    }
  }
  return out;
}

std::string toNative(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // Pairs must be tried before escapes, because a low half can lie in the escape range: U+1F480
    // is D83D DC80, which would otherwise come out as "?" and the byte 80.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      appendUtf8(out, 0x10000 + ((static_cast<std::uint32_t>(c) - 0xD800) << 10) +
                          (static_cast<std::uint32_t>(text[i + 1]) - 0xDC00));
      ++i;
    } else if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF) {
      out.push_back(static_cast<char>(c - kEscapeBase));
    } else if (c >= 0xD800 && c < 0xE000) {
      out.push_back('?');  // a lone surrogate that stands for no byte
    } else {
      appendUtf8(out, c);
    }
  }
  return out;
}

std::u16string errorText(const std::error_code& error) { return fromNative(error.message()); }

}  // namespace ostrafel
