// How the base name of the input appears inside the include file.
#ifndef OSTRAFEL_INCLUDE_WRITER_DECLARED_NAMES_H_
#define OSTRAFEL_INCLUDE_WRITER_DECLARED_NAMES_H_

#include <cstddef>
#include <string>

namespace ostrafel {

// POV-Ray 3.7 takes identifiers of up to 255 characters and stops at a
// longer one with "String too long"; the longest name declared is the
// prefix + "_sweep_linear", 13 characters more.
inline constexpr std::size_t kLongestIdentifier = 255;
inline constexpr std::size_t kLongestPrefix = kLongestIdentifier - 13;

// The prefix of every name the file declares: `baseName` with each character
// other than A-Z, a-z, 0-9 and "_" replaced by "_", and a "_" in front when
// it then begins with a digit, so that POV-Ray takes it as an identifier;
// cut after kLongestPrefix characters, so that every declared name fits.
std::u16string identifierPrefix(const std::u16string& baseName);
// The same prefix as bytes, each character its ASCII byte.
std::string identifierPrefixBytes(const std::u16string& baseName);

// `baseName` for the header's comment line: each control character (codes 0
// to 31) becomes "_", since POV-Ray ends a // comment at a lone CR or LF.
std::u16string commentName(const std::u16string& baseName);

}  // namespace ostrafel

#endif  // OSTRAFEL_INCLUDE_WRITER_DECLARED_NAMES_H_
