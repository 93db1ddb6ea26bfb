// On Windows the platform's interfaces take wide text itself (nativePath);
// the byte form is UTF-8, used where the program's output goes to a file
// or a pipe rather than a console.
#include "textio/native_text.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <limits>

namespace ostrafel {

std::u16string fromNative(std::string_view bytes) {
  // The Windows call takes its length as an int and fails on a length of 0, so empty and oversized
  // input both give an empty text.
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return std::u16string();
  }
  const int size = static_cast<int>(bytes.size());
  // The first call only measures, in UTF-16 units; the second fills a string of that size. As the
  // length is passed explicitly, no terminating null is counted or written.
  const int length = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, nullptr, 0);
  if (length <= 0) return std::u16string();
  std::u16string text(static_cast<std::size_t>(length), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, reinterpret_cast<wchar_t*>(text.data()),
                      length);
  return text;
}

std::string toNative(std::u16string_view text) {
  if (text.empty() || text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return std::string();
  }
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int length = static_cast<int>(text.size());
  // Measures in bytes first, as fromNative does in units; a result of 0 means failure and gives an
  // empty string.
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, length, bytes.data(), size, nullptr, nullptr);
  return bytes;
}

}  // namespace ostrafel
