/*
 * Converts between UTF-8 bytes and UTF-16 without losing malformed input: a byte that begins no
 * well-formed sequence becomes one lone low surrogate, and toNative turns that surrogate back into
 * the byte.
 */
#include "text/native_text.h"

#include <cstdint>

#include "text/utf8.h"

namespace ostrafel {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // U+DC80..U+DCFF stand for bytes 80..FF

}  // namespace

std::u16string fromNative(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const Utf8Sequence sequence = utf8SequenceAt(bytes, i);
    if (sequence.length == 0) {
      // Only bytes from 80 up get here, since ASCII is a sequence by itself: E9 becomes U+DCE9.
      out.push_back(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[i])));
      ++i;
    } else {
      appendUtf16(out, sequence.codePoint);
      i += sequence.length;
    }
  }
  return out;
}

std::string toNative(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // Pairs are tested before escapes: in D83D DC80 the second unit lies in the escape range, yet
    // belongs to U+1F480.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      appendUtf8(out, 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) +
                          (static_cast<char32_t>(text[i + 1]) - 0xDC00));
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
