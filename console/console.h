// The terminal: standard input, output and error, in wide text.
#ifndef OSTRAFEL_CONSOLE_CONSOLE_H_
#define OSTRAFEL_CONSOLE_CONSOLE_H_

#include <string>
#include <string_view>
#include <system_error>

namespace ostrafel {

enum class ConsoleStream { output, error };

class Console {
 public:
  virtual ~Console() = default;
  // Reads one line of standard input without its line end; false when the
  // input has ended before any character of a line.
  virtual bool readLine(std::u16string& line) = 0;
  virtual void write(ConsoleStream stream, std::u16string_view text) = 0;
  // Why the first write to `stream` that failed did so (a full disk, a lost
  // device, a closed pipe); empty while every write got through.
  virtual std::error_code writeError(ConsoleStream stream) const = 0;
};

// The process's own standard streams.
Console& standardConsole();

// Whether text written to standardConsole() can reach the user: false only
// for a Windows program started with no usable standard output or error
// and no parent console to attach to (from Explorer, say). May attach to
// that console, once, as the first write would.
bool standardConsoleReachesUser();

}  // namespace ostrafel

#endif  // OSTRAFEL_CONSOLE_CONSOLE_H_
