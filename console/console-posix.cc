/*
 * Reads lines through stdio and writes straight to the descriptors, converting between native
 * bytes and UTF-16 at this border. Each output stream remembers its first failure, which callers
 * ask for afterwards, since a write itself returns nothing. One console object serves the whole
 * process, so these errors last until it ends.
 */
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "console/console.h"
#include "text/native_text.h"
#include "files/retry_after_signal-posix.h"

namespace ostrafel {
namespace {

class StandardConsole : public Console {
 public:
  bool readLine(std::u16string& line) override {
    std::string bytes;
    // An int, so that EOF stays distinct from the byte 0xFF.
    int c;
    while ((c = std::getchar()) != EOF && c != '\n') bytes.push_back(static_cast<char>(c));
    // A last line without a line feed still counts; only the next call returns false.
    if (c == EOF && bytes.empty()) return false;
    if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
    line = fromNative(bytes);
    return true;
  }

  // Straight to the descriptor, so that each failure keeps its errno.
  void write(ConsoleStream stream, std::u16string_view text) override {
    const std::string bytes = toNative(text);
    const bool isError = stream == ConsoleStream::error;
    const int fd = isError ? STDERR_FILENO : STDOUT_FILENO;
    std::error_code& failed = isError ? errorFailed_ : outputFailed_;
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    // The system may take only part of the bytes, so the loop goes on from where it stopped.
    while (left > 0) {
      const ssize_t n = retryAfterSignal([&] { return ::write(fd, data, left); });
      if (n <= 0) {
        // A later failure must not replace the first cause. A result of 0 sets no errno, so it
        // gets a code of its own.
        if (!failed) {
          failed = n < 0 ? std::error_code(errno, std::generic_category())
                         : std::make_error_code(std::errc::no_space_on_device);
        }
        return;
      }
      data += n;
      left -= static_cast<std::size_t>(n);
    }
  }

  std::error_code writeError(ConsoleStream stream) const override {
    return stream == ConsoleStream::error ? errorFailed_ : outputFailed_;
  }

 private:
  std::error_code outputFailed_;
  std::error_code errorFailed_;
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
