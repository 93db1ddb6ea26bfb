#include "dialogs/terminal_dialogs.h"

#include "console/console_text.h"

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

// Each "\r" stays a line break; every other control character, which could
// only come from a file name, is shown escaped so that it cannot drive the
// terminal.
void TerminalDialogs::showMessage(const std::u16string& title, const std::u16string& text) {
  std::u16string shown;
  std::size_t start = 0;
  for (std::size_t cr = text.find(u'\r'); ; cr = text.find(u'\r', start)) {
    const std::size_t end = cr == std::u16string::npos ? text.size() : cr;
    shown += escapeControls(std::u16string_view(text).substr(start, end - start));
    if (cr == std::u16string::npos) break;
    shown.push_back(u'\r');
    start = cr + 1;
  }
  console_.write(ConsoleStream::output, escapeControls(title) + u"\n" + terminalText(shown));
}

}  // namespace ostrafel
