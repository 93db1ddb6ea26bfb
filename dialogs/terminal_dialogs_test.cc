/*
 * Drives TerminalDialogs through a ScriptedConsole, which holds prepared input lines and collects
 * what is written, and compares the exact text. The tests cover the chooser's prompt and answer,
 * cancelling, and the line breaks and escapes of messages.
 */
#include "dialogs/terminal_dialogs.h"

#include <gtest/gtest.h>

#include "testing/doubles/scripted_console.h"

namespace ostrafel {
namespace {

TEST(TerminalDialogs, ChooserPrintsTitleAndReadsOnePath) {
  ScriptedConsole console;
  console.input = {u"/tmp/a b.x3d", u"second"};
  TerminalDialogs dialogs(console);
  EXPECT_EQ(dialogs.chooseInputFile(u"open x3d file", u"C:\\file.x3d", u"x3d (*.x3d)|*.x3d", 0),
            u"/tmp/a b.x3d");
  EXPECT_EQ(console.output, u"open x3d file\n");
  // One of the two lines is left for a later dialog.
  EXPECT_EQ(console.input.size(), 1u);
}

TEST(TerminalDialogs, EmptyLineAndEndOfInputCancel) {
  ScriptedConsole console;
  console.input = {u""};
  TerminalDialogs dialogs(console);
  EXPECT_EQ(dialogs.chooseInputFile(u"t", u"", u"", 0), u"");
  // The call before used up the only line, so this one meets the end of input.
  EXPECT_EQ(dialogs.chooseInputFile(u"t", u"", u"", 0), u"");
}

TEST(TerminalDialogs, MessageShowsEachCarriageReturnAsLineBreak) {
  ScriptedConsole console;
  TerminalDialogs dialogs(console);
  dialogs.showMessage(u"Info:", u"canceled");
  // The closing "\r" already ends the text in a line feed, so no second one is added, while
  // "canceled" above gets one.
  dialogs.showMessage(u"T", u"a \r2  points\r");
  EXPECT_EQ(console.output, u"Info:\ncanceled\nT\na \n2  points\n");
  EXPECT_EQ(console.error, u"");
}

// A file name in a message cannot drive the terminal: its control
// characters show escaped, while each "\r" of the message stays a line break.
TEST(TerminalDialogs, ControlCharactersOfNamesShowEscaped) {
  ScriptedConsole console;
  TerminalDialogs dialogs(console);
  dialogs.showMessage(u"Info:", u"cannot open /m/\x1b]0;x\a.x3d\rNo such file or directory");
  dialogs.showMessage(u"T", u"\x1b[2Ja.inc created \r\r\t");
  // Escapes are three octal digits: 0x1b shows as \033, the bell (7) as \007 and the tab (9) as
  // \011.
  EXPECT_EQ(console.output,
            u"Info:\ncannot open /m/\\033]0;x\\007.x3d\nNo such file or directory\n"
            u"T\n\\033[2Ja.inc created \n\n\\011\n");
}

}  // namespace
}  // namespace ostrafel
