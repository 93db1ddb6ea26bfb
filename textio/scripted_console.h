// A terminal for tests: input lines given in advance, output kept.
#ifndef OSTRAFEL_TEXTIO_SCRIPTED_CONSOLE_H_
#define OSTRAFEL_TEXTIO_SCRIPTED_CONSOLE_H_

#include <deque>
#include <string>

#include "textio/console.h"

namespace ostrafel {

class ScriptedConsole : public Console {
 public:
  std::deque<std::u16string> input;
  std::u16string output;
  std::u16string error;

  bool readLine(std::u16string& line) override {
    if (input.empty()) return false;
    line = input.front();
    input.pop_front();
    return true;
  }
  void write(ConsoleStream stream, std::u16string_view text) override {
    (stream == ConsoleStream::output ? output : error) += text;
  }
};

}  // namespace ostrafel

#endif  // OSTRAFEL_TEXTIO_SCRIPTED_CONSOLE_H_
