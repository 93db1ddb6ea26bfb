// The system's ANSI code page through MultiByteToWideChar and
// WideCharToMultiByte with CP_ACP and no flags: a character that the code
// page cannot represent gets the platform's own replacement (a best-fit
// character where the code page has one, otherwise its default character).
#include "text/code_page.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <limits>

namespace ostrafel {
namespace {

bool fitsInInt(std::size_t size) {
  return size <= static_cast<std::size_t>(std::numeric_limits<int>::max());
}

}  // namespace

std::u16string decodeAnsi(std::string_view bytes) {
  if (bytes.empty() || !fitsInInt(bytes.size())) return std::u16string();
  const int size = static_cast<int>(bytes.size());
  const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
  if (length <= 0) return std::u16string();
  std::u16string text(static_cast<std::size_t>(length), u'\0');
  const int done = MultiByteToWideChar(CP_ACP, 0, bytes.data(), size,
                                       reinterpret_cast<wchar_t*>(text.data()), length);
  text.resize(done > 0 ? static_cast<std::size_t>(done) : 0);
  return text;
}

void decodeAnsi(std::string_view bytes, std::u16string& out) { out = decodeAnsi(bytes); }

void encodeAnsi(std::u16string_view text, std::string& out) {
  if (text.empty() || !fitsInInt(text.size())) return;
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int length = static_cast<int>(text.size());
  const int size = WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return;  // nothing of a text that cannot be encoded
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(size));
  const int done =
      WideCharToMultiByte(CP_ACP, 0, wide, length, out.data() + start, size, nullptr, nullptr);
  out.resize(start + (done > 0 ? static_cast<std::size_t>(done) : 0));
}

bool ansiKeepsAscii() {
  // Every single-byte ANSI code page of Windows is an ASCII superset; in a
  // double-byte one (932, 936, 949, 950) a trail byte may look like ASCII.
  static const bool singleByte = [] {
    CPINFO info;
    return GetCPInfo(CP_ACP, &info) && info.MaxCharSize == 1;
  }();
  return singleByte;
}

}  // namespace ostrafel
