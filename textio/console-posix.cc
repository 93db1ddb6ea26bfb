/*
 * Reads lines from stdin and writes to stdout or stderr, converting between native bytes and
 * UTF-16 on the way.
 */
#include <cstdio>
#include <string>

#include "textio/console.h"
#include "textio/native_text.h"

namespace ostrafel {
namespace {

class StandardConsole : public Console {
 public:
  bool readLine(std::u16string& line) override {
    std::string bytes;
    int c;
    while ((c = std::getchar()) != EOF && c != '\n') bytes.push_back(static_cast<char>(c));
    // A last line without a line break is still delivered; the end is reported only when nothing
    // was read.
    if (c == EOF && bytes.empty()) return false;
    if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
    line = fromNative(bytes);
    return true;
  }

  void write(ConsoleStream stream, std::u16string_view text) override {
    const std::string bytes = toNative(text);
    std::FILE* out = stream == ConsoleStream::error ? stderr : stdout;
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    // Flushed at once, so that a prompt without a line break shows before readLine waits.
    std::fflush(out);
  }
};

}  // namespace

Console& standardConsole() {
  static StandardConsole console;
  return console;
}

// A POSIX process always has its standard streams; the parent chose where
// they lead.
bool standardConsoleReachesUser() { return true; }

}  // namespace ostrafel
