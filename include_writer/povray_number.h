// How POV-Ray reads a record text that stands where it expects a number.
#ifndef OSTRAFEL_INCLUDE_WRITER_POVRAY_NUMBER_H_
#define OSTRAFEL_INCLUDE_WRITER_POVRAY_NUMBER_H_

#include <cstddef>
#include <optional>
#include <string_view>

namespace ostrafel {

// The value that POV-Ray 3.7 gives `text` when it is a plain decimal number:
// spaces around it, any run of "+" and "-" (and spaces) before it, digits
// with at most one ".", an optional exponent; an "e" or "E" with an optional
// sign but no digits at the end is read as no exponent, as POV-Ray does.
// Nothing when the text is anything else, or its value lies outside the
// range of a double.
// Independent of the locale.
std::optional<double> povrayNumber(std::u16string_view text);
// The same for text held as bytes (ASCII; any other byte makes it no number).
std::optional<double> povrayNumber(std::string_view text);
// The same, with the length of the number itself in `numberLength`: the
// text without the spaces and signs around it (0 when it is no number).
std::optional<double> povrayNumber(std::string_view text, std::size_t& numberLength);

}  // namespace ostrafel

#endif  // OSTRAFEL_INCLUDE_WRITER_POVRAY_NUMBER_H_
