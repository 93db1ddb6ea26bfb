#include "dialogs/terminal_dialogs.h"

#include <gtest/gtest.h>

#include "textio/scripted_console.h"

namespace ostrafel {
namespace {

TEST(TerminalDialogs, ChooserPrintsTitleAndReadsOnePath) {
  ScriptedConsole console;
  console.input = {u"/tmp/a b.x3d", u"second"};
  TerminalDialogs dialogs(console);
  EXPECT_EQ(dialogs.chooseInputFile(u"open x3d file", u"C:\\file.x3d", u"x3d (*.x3d)|*.x3d", 0),
            u"/tmp/a b.x3d");
  EXPECT_EQ(console.output, u"open x3d file\n");
  EXPECT_EQ(console.input.size(), 1u);
}

TEST(TerminalDialogs, EmptyLineAndEndOfInputCancel) {
  ScriptedConsole console;
  console.input = {u""};
  TerminalDialogs dialogs(console);
  EXPECT_EQ(dialogs.chooseInputFile(u"t", u"", u"", 0), u"");
  EXPECT_EQ(dialogs.chooseInputFile(u"t", u"", u"", 0), u"");
}

TEST(TerminalDialogs, MessageShowsEachCarriageReturnAsLineBreak) {
  ScriptedConsole console;
  TerminalDialogs dialogs(console);
  dialogs.showMessage(u"Info:", u"canceled");
  dialogs.showMessage(u"T", u"a \r2  points\r");
  EXPECT_EQ(console.output, u"Info:\ncanceled\nT\na \n2  points\n");
  EXPECT_EQ(console.error, u"");
}

}  // namespace
}  // namespace ostrafel
