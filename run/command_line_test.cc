#include "run/command_line.h"

#include <gtest/gtest.h>

#include "dialogs/terminal_dialogs.h"
#include "textio/memory_file_system.h"
#include "textio/scripted_console.h"

namespace ostrafel {
namespace {

class CommandLineTest : public testing::Test {
 protected:
  int run(std::vector<std::u16string> arguments) {
    return runProgram(arguments, fs, console, [this] {
      ++dialogRuns;
      return std::make_unique<TerminalDialogs>(console);
    });
  }
  MemoryFileSystem fs;
  ScriptedConsole console;
  int dialogRuns = 0;
};

TEST_F(CommandLineTest, ConvertsEachFileAndPrintsItsSummary) {
  fs.files[u"/m/a.x3d"] = "";
  fs.files[u"/m/b.x3d"] = "";
  EXPECT_EQ(run({u"/m/a.x3d", u"/m/b.x3d"}), 0);
  EXPECT_TRUE(fs.files.count(u"/m/a.inc"));
  EXPECT_TRUE(fs.files.count(u"/m/b.inc"));
  EXPECT_EQ(console.output.substr(0, 30), u"a.inc created \n0  points\n-   a");
  EXPECT_NE(console.output.find(u"-   cones added\nb.inc created \n0  points\n"), std::u16string::npos);
  EXPECT_EQ(console.output.find(u"Ostrafel"), std::u16string::npos);  // no title
  EXPECT_EQ(console.error, u"");
  EXPECT_EQ(dialogRuns, 0);
}

TEST_F(CommandLineTest, FailuresGoToStandardErrorAndTheExitCode) {
  fs.files[u"/m/a.x3d"] = "";
  EXPECT_EQ(run({u"/m/missing.x3d", u"/m/a.x3d"}), 1);
  EXPECT_EQ(console.error, u"cannot open /m/missing.x3d\n");
  EXPECT_EQ(console.output.substr(0, 15), u"a.inc created \n");
  EXPECT_TRUE(fs.files.count(u"/m/a.inc"));
}

TEST_F(CommandLineTest, OptionsAndUsage) {
  EXPECT_EQ(run({u"--help"}), 0);
  EXPECT_EQ(console.output.substr(0, 16), u"usage: ostrafel ");
  console.output.clear();

  EXPECT_EQ(run({u"--frobnicate", u"/m/a.x3d"}), 2);
  EXPECT_EQ(console.error.substr(0, 36), u"ostrafel: unknown option --frobnicat");
  EXPECT_FALSE(fs.files.count(u"/m/a.inc"));

  EXPECT_EQ(run({u"--"}), 2);

  // After "--" a name that starts with "-" is a file; so is a lone "-".
  fs.files[u"--help.x3d"] = "";
  fs.files[u"-"] = "";
  console.output.clear();
  console.error.clear();
  EXPECT_EQ(run({u"--", u"--help.x3d"}), 0);
  EXPECT_TRUE(fs.files.count(u"--help.inc"));
  EXPECT_EQ(run({u"-"}), 0);
  EXPECT_TRUE(fs.files.count(u".inc"));
  EXPECT_EQ(dialogRuns, 0);
}

TEST_F(CommandLineTest, NoArgumentsIsTheDialogRunAndAlwaysExitsZero) {
  console.input = {u"/m/missing.x3d"};
  EXPECT_EQ(run({}), 0);
  EXPECT_EQ(dialogRuns, 1);
  EXPECT_EQ(console.output, u"open x3d file\nInfo:\ncannot open /m/missing.x3d\n");

  console.output.clear();
  EXPECT_EQ(run({}), 0);  // end of input: canceled
  EXPECT_EQ(console.output, u"open x3d file\nInfo:\ncanceled\n");
}

}  // namespace
}  // namespace ostrafel
