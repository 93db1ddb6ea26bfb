// Pure rules for text on its way to a console, tested on every host.
#ifndef OSTRAFEL_CONSOLE_CONSOLE_TEXT_H_
#define OSTRAFEL_CONSOLE_CONSOLE_TEXT_H_

#include <string>
#include <string_view>

namespace ostrafel {

// `text` with every line feed preceded by a carriage return: the line ends
// that Windows programs expect in a file or pipe.
std::u16string withCrLfLineEnds(std::u16string_view text);

// A name as a terminal may show it: every control character (U+0000 to
// U+001F, U+007F to U+009F) written as a backslash and three octal digits
// ("\033" for ESC), so that a file name cannot move the cursor, retitle the
// window or end a line. Other characters stay as they are.
std::u16string escapeControls(std::u16string_view name);

}  // namespace ostrafel

#endif  // OSTRAFEL_CONSOLE_CONSOLE_TEXT_H_
