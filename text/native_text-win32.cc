// On Windows the platform's interfaces take wide text itself (nativePath);
// the byte form is UTF-8, used where the program's output goes to a file
// or a pipe rather than a console.
#include "text/native_text.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <limits>

namespace ostrafel {

std::u16string fromNative(std::string_view bytes) {
  // The API counts in int and treats a length of zero as an error, so both cases end here with an
  // empty result.
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return std::u16string();
  }
  const int size = static_cast<int>(bytes.size());
  // Without an output buffer the call only reports how many UTF-16 units are needed. As the size
  // is passed explicitly, no terminator is counted.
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
  // For CP_UTF8 the last two arguments, default character and its flag, must be null, or the call
  // fails.
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, length, bytes.data(), size, nullptr, nullptr);
  return bytes;
}

std::u16string errorText(const std::error_code& error) {
  // FormatMessageW knows Windows error codes only; an errno value of another category would get
  // the text of an unrelated error.
  if (error.category() != std::system_category()) return fromNative(error.message());
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the function stores a pointer to its own allocation in `buffer`, hence
  // the cast of its address; LocalFree releases it. IGNORE_INSERTS leaves placeholders such as %1
  // alone, as no arguments are passed.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error.value()), 0, reinterpret_cast<wchar_t*>(&buffer), 0,
      nullptr);
  std::u16string text;
  if (length > 0 && buffer) text.assign(reinterpret_cast<const char16_t*>(buffer), length);
  LocalFree(buffer);
  while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' ')) {
    text.pop_back();
  }
  // A code without a message still gives something to show, such as "error 12345".
  if (text.empty()) text = u"error " + fromNative(std::to_string(error.value()));
  return text;
}

}  // namespace ostrafel
