// Text as the platform's own interfaces take it (file names, the terminal).
// On POSIX that is UTF-8; bytes that are not UTF-8 are carried through wide
// text as the lone surrogates U+DC80 to U+DCFF, so that any file name read
// from the command line or the terminal names the same file again.
#ifndef OSTRAFEL_TEXT_NATIVE_TEXT_H_
#define OSTRAFEL_TEXT_NATIVE_TEXT_H_

#include <string>
#include <string_view>
#include <system_error>

namespace ostrafel {

std::u16string fromNative(std::string_view bytes);
std::string toNative(std::u16string_view text);

// The system's own words for `error`, as `strerror` or `FormatMessageW` give
// them, without a final line break.
std::u16string errorText(const std::error_code& error);

#ifdef _WIN32
// Windows takes paths as wide text as they are.
inline const wchar_t* nativePath(const std::u16string& path) {
  return reinterpret_cast<const wchar_t*>(path.c_str());
}
#endif

}  // namespace ostrafel

#endif  // OSTRAFEL_TEXT_NATIVE_TEXT_H_
