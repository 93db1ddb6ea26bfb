#include "dialogs/terminal_dialogs.h"

namespace ostrafel {

std::u16string terminalText(const std::u16string& text) {
  std::u16string out = text;
  for (char16_t& c : out) {
    if (c == u'\r') c = u'\n';
  }
  if (out.empty() || out.back() != u'\n') out.push_back(u'\n');
  return out;
}

std::u16string TerminalDialogs::chooseInputFile(const std::u16string& title,
                                                const std::u16string& /*defaultFile*/,
                                                const std::u16string& /*filter*/,
                                                int /*filterPosition*/) {
  console_.write(ConsoleStream::output, title + u"\n");
  std::u16string path;
  if (!console_.readLine(path)) return std::u16string();
  return path;
}

void TerminalDialogs::showMessage(const std::u16string& title, const std::u16string& text) {
  console_.write(ConsoleStream::output, title + u"\n" + terminalText(text));
}

}  // namespace ostrafel
