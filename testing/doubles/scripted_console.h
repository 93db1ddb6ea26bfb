// A terminal for tests: input lines given in advance, output kept.
#ifndef OSTRAFEL_TESTING_DOUBLES_SCRIPTED_CONSOLE_H_
#define OSTRAFEL_TESTING_DOUBLES_SCRIPTED_CONSOLE_H_

#include <deque>
#include <string>

#include "console/console.h"

namespace ostrafel {

class ScriptedConsole : public Console {
 public:
  std::deque<std::u16string> input;
  std::u16string output;
  std::u16string error;
  // Standard output fails with this cause, and keeps nothing, when it is set.
  std::error_code outputFails;

  bool readLine(std::u16string& line) override {
    if (input.empty()) return false;
    line = input.front();
    input.pop_front();
    return true;
  }
  void write(ConsoleStream stream, std::u16string_view text) override {
    if (stream == ConsoleStream::output && outputFails) {
      outputFailed = outputFails;
      return;
    }
    (stream == ConsoleStream::output ? output : error) += text;
  }
  std::error_code writeError(ConsoleStream stream) const override {
    return stream == ConsoleStream::output ? outputFailed : std::error_code();
  }

 private:
  std::error_code outputFailed;
};

}  // namespace ostrafel

#endif  // OSTRAFEL_TESTING_DOUBLES_SCRIPTED_CONSOLE_H_
