/*
 * Runs the whole program through runProgram, with files held in memory and a console that records
 * what is written, and checks exit codes, exact texts and the files left behind. The first fixture
 * prints each file's message on the console. The second, derived from it, hands over dialogs that
 * log their calls, for a program with nowhere to print. Files and recorded texts last from one run
 * to the next within a test, so a test clears or erases them where an earlier run could answer for
 * a later one.
 */
#include "run/command_line.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "dialogs/terminal_dialogs.h"
#include "ostrafel_version.h"
#include "run/conversion_run.h"
#include "testing/reference/warning_texts_for_tests.h"
#include "testing/doubles/memory_file_system.h"
#include "text/native_text.h"
#include "testing/doubles/scripted_console.h"

namespace ostrafel {
namespace {

// The cause that the memory file system gives for a file it does not hold.
const std::u16string kNoSuchFile =
    errorText(std::make_error_code(std::errc::no_such_file_or_directory));

// What standard error holds besides the warnings about includes (a file
// without point data has one).
std::u16string withoutWarnings(const std::u16string& error) {
  // Cuts the text into lines, each with its newline, so that the lines kept join up again exactly
  // as they were. A line is dropped by its opening words alone; failures and notes stay in.
  std::u16string kept;
  std::size_t start = 0;
  while (start < error.size()) {
    std::size_t end = error.find(u'\n', start);
    // The test for npos comes before the + 1, because npos + 1 wraps to 0: start would go back to
    // the beginning and the loop would not end on a text without a last newline.
    end = end == std::u16string::npos ? error.size() : end + 1;
    const std::u16string line = error.substr(start, end - start);
    if (!line.starts_with(u"ostrafel: warning: ")) kept += line;
    start = end;
  }
  return kept;
}

// One file system and one console serve all the runs of a test, so a second run sees the includes
// of the first and adds its output to what is already recorded.
class CommandLineTest : public testing::Test {
 protected:
  // Leaves the last two parameters of runProgram at their defaults, printed messages and the mixed
  // array. The factory counts its calls, so dialogRuns staying 0 shows that no dialog was even
  // made.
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

// Standard output and error as one terminal shows them: in the order written.
class TerminalConsole : public ScriptedConsole {
 public:
  std::u16string both;
  void write(ConsoleStream stream, std::u16string_view text) override {
    // The base class gets the write too, so its separate records of output and error go on working
    // beside the joined one.
    ScriptedConsole::write(stream, text);
    both += text;
  }
};

// Each file's summary is written whole before its warnings, and both before
// the next file's: on a terminal no warning lands inside a summary.
TEST(CommandLineOrder, EachSummaryComesBeforeItsWarnings) {
  // A scene without a Transform still converts, with 0 points and one warning, so each file puts
  // one text on each stream. Their order across the two streams shows only in `both`.
  MemoryFileSystem fs;
  fs.files[u"/m/a.x3d"] = "<X3D/>\n";
  fs.files[u"/m/b.x3d"] = "<X3D/>\n";
  TerminalConsole console;
  EXPECT_EQ(runProgram({u"/m/a.x3d", u"/m/b.x3d"}, fs, console,
                       [&] { return std::make_unique<TerminalDialogs>(console); }),
            0);
  const auto summary = [](const std::u16string& name) {
    return name + u".inc created \n0  points\n-   array added\n-   prism added\n-   lathe added\n"
                  u"-   cubic sweep added\n-   linear sweep added\n-   spheres added\n-   cones added\n";
  };
  EXPECT_EQ(console.both, summary(u"a") + u"ostrafel: warning: /m/a.x3d: " + kNoTransformWarning + u"\n" +
                              summary(u"b") + u"ostrafel: warning: /m/b.x3d: " + kNoTransformWarning + u"\n");
}

TEST_F(CommandLineTest, ConvertsEachFileAndPrintsItsSummary) {
  fs.files[u"/m/a.x3d"] = "<X3D/>\n";
  fs.files[u"/m/b.x3d"] = "<X3D/>\n";
  EXPECT_EQ(run({u"/m/a.x3d", u"/m/b.x3d"}), 0);
  EXPECT_TRUE(fs.files.count(u"/m/a.inc"));
  EXPECT_TRUE(fs.files.count(u"/m/b.inc"));
  EXPECT_EQ(console.output.substr(0, 30), u"a.inc created \n0  points\n-   a");
  // The second summary begins right after the last line of the first, with no blank line or title
  // between them.
  EXPECT_NE(console.output.find(u"-   cones added\nb.inc created \n0  points\n"), std::u16string::npos);
  EXPECT_EQ(console.output.find(u"Ostrafel"), std::u16string::npos);  // no title
  // Each include holds only its header; each file's warning names it.
  EXPECT_EQ(console.error, u"ostrafel: warning: /m/a.x3d: " + std::u16string(kNoTransformWarning) +
                               u"\nostrafel: warning: /m/b.x3d: " + kNoTransformWarning + u"\n");
  EXPECT_EQ(dialogRuns, 0);
}

// The missing file comes first, to show two things: the run goes on to the next file, and the
// later success does not set the exit code back to 0.
TEST_F(CommandLineTest, FailuresGoToStandardErrorAndTheExitCode) {
  fs.files[u"/m/a.x3d"] = "<X3D/>\n";
  EXPECT_EQ(run({u"/m/missing.x3d", u"/m/a.x3d"}), 1);
  EXPECT_EQ(console.error, u"ostrafel: cannot open /m/missing.x3d: " + kNoSuchFile +
                               u"\nostrafel: warning: /m/a.x3d: " + kNoTransformWarning + u"\n");
  EXPECT_EQ(console.output.substr(0, 15), u"a.inc created \n");
  EXPECT_TRUE(fs.files.count(u"/m/a.inc"));
}

TEST_F(CommandLineTest, StrictMakesAWarningAFailureAndStillWritesTheInclude) {
  fs.files[u"/m/a.x3d"] = "<X3D/>\n";
  fs.files[u"/m/vase.x3d"] = "<X3D/>\n";
  // Builds five different points with y rising from 1 to 5, x going between -2 and -1, and z from
  // i * i % 3. For i = 1 the translation is "-2 1 1", for i = 3 it is "-2 3 0". The strict run
  // below relies on this curve giving no warning.
  for (int i = 1; i <= 5; ++i) {
    fs.files[u"/m/vase.x3d"] += "<Transform DEF=\"pointData_" + std::to_string(i) +
                                "_TRANSFORM\"\n translation=\"-" + std::to_string(1 + i % 2) + " " +
                                std::to_string(i) + " " + std::to_string(i * i % 3) +
                                "\"\n scale=\"0.1 0.1 0.1\"\n r\n>\n</Transform>\n";
  }
  EXPECT_EQ(run({u"--strict", u"/m/vase.x3d"}), 0);  // no warning
  EXPECT_EQ(console.error, u"");
  EXPECT_EQ(run({u"/m/a.x3d"}), 0);
  // The file with the warning stands before the one without, so the failure has to outlast a later
  // success.
  EXPECT_EQ(run({u"--strict", u"/m/a.x3d", u"/m/vase.x3d"}), 1);
  // An option after the files is still an option. Were it taken for a FILE, the run would exit 1,
  // since no file of that name exists.
  EXPECT_EQ(run({u"/m/vase.x3d", u"--strict"}), 0);
  EXPECT_EQ(run({u"--", u"--strict"}), 1);  // a FILE of that name, not there
  EXPECT_TRUE(fs.files.count(u"/m/a.inc"));
  EXPECT_TRUE(fs.files.count(u"/m/vase.inc"));
  EXPECT_EQ(console.error.find(u"ostrafel: warning: /m/vase.x3d"), std::u16string::npos);
}

TEST_F(CommandLineTest, WorldPutsEachPointWhereItLiesInTheWorld) {
  fs.files[u"/m/a.x3d"] =
      "<X3D><Transform DEF='p' translation='1 0 0' scale='2 2 2'>"
      "<Transform DEF='pointData_1' translation='0.5 0 0' scale='0.25 1 1'/></Transform></X3D>";
  EXPECT_EQ(run({u"/m/a.x3d"}), 0);
  // Without --world the parent plays no part: the point's own 0.5 is written, with the sign of x
  // turned.
  EXPECT_NE(fs.files[u"/m/a.inc"].find("#declare pointArray[0][0] = <-0.5 , 0 , 0>  ;"), std::string::npos);
  EXPECT_EQ(run({u"--world", u"/m/a.x3d"}), 0);
  // The parent's scale applies to the child's position before its translation is added: 0.5 * 2 +
  // 1 = 2, written as -2.000.
  EXPECT_NE(fs.files[u"/m/a.inc"].find("#declare pointArray[0][0] = <-2.000, 0.000, 0.000>  ;"), std::string::npos);
  // The radius follows the x scale alone, 0.25 * 2 = 0.5. The child's y and z scales of 1 would
  // have given 2.
  EXPECT_NE(fs.files[u"/m/a.inc"].find("#declare pointArray[0][1] = 0.500 ;"), std::string::npos);
  EXPECT_NE(console.error.find(u"ostrafel: note: /m/a.x3d: " + std::u16string(kWorldPositionsNote) + u"\n"),
            std::u16string::npos);
  const std::u16string_view noteText = kWorldPositionsNote;
  // The search starts behind the note, so the phrase may stand in the note itself, and what the
  // earlier run printed does not count. A second mention after it fails the test.
  EXPECT_EQ(console.error.find(u"those in the world", console.error.find(noteText) + noteText.size()),
            std::u16string::npos);  // a note, not also a warning
  EXPECT_EQ(run({u"--", u"--world"}), 1);  // a FILE of that name
}

// A curve of four points that no rule warns about, its Transforms on one
// line (read as XML) or in Blender's layout, each inside `parent` (an open
// tag; empty for none).
std::string fourPoints(bool oneLine, const std::string& parent = "") {
  static const char* const kTranslations[] = {"-1 0 0", "-1.2 1 0.5", "-1.1 2 1", "-0.9 3 1.2"};
  std::string x3d = "<X3D><Scene>\n" + parent;
  for (int i = 0; i < 4; ++i) {
    const std::string name = "pointData_00" + std::to_string(i + 1);
    // Single quotes and attributes on the Transform line are what make the program read the scene
    // as XML. The other branch puts each attribute on a line of its own, in double quotes, as the
    // line reader expects.
    if (oneLine) {
      x3d += "<Transform DEF='" + name + "' translation='" + kTranslations[i] + "' scale='0.1 0.1 0.1'/>";
    } else {
      x3d += "<Transform DEF=\"" + name + "_TRANSFORM\"\n translation=\"" + kTranslations[i] +
             "\"\n scale=\"0.1 0.1 0.1\"\n rotation=\"0 0 1 0\"\n>\n</Transform>\n";
    }
  }
  // The parent's end tag is added only where a parent was opened, since a stray end tag would be a
  // fault of its own and bring a warning that the cases do not expect.
  if (!parent.empty()) x3d += "</Transform>";
  return x3d + "\n</Scene></X3D>\n";
}

// `x3d` with a tag that is not well-formed on a line of its own before </Scene>.
std::string withFault(std::string x3d) {
  return x3d.replace(x3d.find("</Scene>"), 0, "<Transform DEF='b' scale='1' scale='2'/>\n");
}

// A note tells how the file was read; --strict fails on warnings alone.
TEST_F(CommandLineTest, StrictCountsWarningsAndNotNotes) {
  struct Case {
    const char* what;
    std::vector<std::u16string> arguments;
    std::string x3d;
    int exitCode;
    std::u16string error;
  };
  const std::u16string note = u"ostrafel: note: /m/a.x3d: ";
  const std::u16string warning = u"ostrafel: warning: /m/a.x3d: ";
  // Each case gives the whole of standard error, so a message too many fails as surely as one
  // missing. The one-line scene brings the XML note in the first case but none under --world, and
  // the world note needs a point with a parent, which may lack a DEF.
  const Case cases[] = {
      {"read as XML", {u"--strict", u"/m/a.x3d"}, fourPoints(true), 0, note + kReadAsXmlNote + u"\n"},
      {"Blender's layout", {u"--strict", u"/m/a.x3d"}, fourPoints(false), 0, u""},
      {"--world, no point with a parent", {u"--strict", u"--world", u"/m/a.x3d"}, fourPoints(false), 0, u""},
      {"--world, on one line, no parent", {u"--strict", u"--world", u"/m/a.x3d"}, fourPoints(true), 0, u""},
      {"--world, a parent without DEF", {u"--strict", u"--world", u"/m/a.x3d"},
       fourPoints(true, "<Transform translation='0 1 0'>"), 0, note + kWorldPositionsNote + u"\n"},
      {"a tag that is not well-formed is a warning", {u"--strict", u"/m/a.x3d"},
       withFault(fourPoints(true)), 1,
       note + kReadAsXmlNote + u"\n" + warning +
           u"line 3 is not well-formed XML: an attribute name appears twice in one tag; what the line "
           u"holds of the Transform there is left out\n"},
  };
  for (const Case& c : cases) {
    fs.files[u"/m/a.x3d"] = c.x3d;
    // The error text is compared whole, so the messages of the case before must go first.
    console.error.clear();
    EXPECT_EQ(run(c.arguments), c.exitCode) << c.what;
    EXPECT_EQ(console.error, c.error) << c.what;
    EXPECT_TRUE(fs.files.count(u"/m/a.inc")) << c.what;
  }
}

TEST_F(CommandLineTest, Povray37DeclaresTheArrayWithoutMixedAndKeepsTheShapes) {
  const std::string vase = "<Transform DEF=\"pointData_1_TRANSFORM\"\n translation=\"-1 0 0\"\n"
                           " scale=\"0.1 0.1 0.1\"\n r\n";
  fs.files[u"/m/a.x3d"] = vase;
  EXPECT_EQ(run({u"/m/a.x3d"}), 0);
  // The include of the default run is the yardstick. The 3.7 form is expected to equal it but for
  // the two replacements below, so any other difference, in the shapes too, fails the test.
  const std::string standard = fs.files[u"/m/a.inc"];
  for (const std::vector<std::u16string>& arguments :
       {std::vector<std::u16string>{u"--povray", u"3.7", u"/m/a.x3d"},
        std::vector<std::u16string>{u"--povray=3.7", u"/m/a.x3d"}}) {
    // Without this the include of the run before would still be there, and a run that wrote
    // nothing could be judged by it.
    fs.files.erase(u"/m/a.inc");
    EXPECT_EQ(run(arguments), 0);
    std::string expected = standard;
    // ASSERT_NE returns from the function it stands in, here the lambda alone, which must
    // therefore return void. One replacement of each text is enough, as the scene has a single
    // point.
    const auto replace = [&](const std::string& from, const std::string& to) {
      const std::size_t at = expected.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      expected.replace(at, from.size(), to);
    };
    replace("array mixed [", "array [");
    replace("[0][1] = 0.1  ;", "[0][1] = <0.1 , 0.1 , 0.1 > ;");
    EXPECT_EQ(fs.files[u"/m/a.inc"], expected);
  }
  fs.files.erase(u"/m/a.inc");
  EXPECT_EQ(run({u"--povray", u"3.8", u"/m/a.x3d"}), 0);
  EXPECT_EQ(fs.files[u"/m/a.inc"], standard);

  console.error.clear();
  EXPECT_EQ(run({u"--povray", u"3.6", u"/m/a.x3d"}), 2);
  // The 46 characters end with the "u" of "usage", which shows that the usage text follows the
  // error on the next line.
  EXPECT_EQ(console.error.substr(0, 46), u"ostrafel: --povray takes 3.7 or 3.8, not 3.6\nu");
  // Here --povray is the last argument and its value never comes, which is noticed only after all
  // the arguments were read. The file named before it does not save the run from being a usage
  // error.
  EXPECT_EQ(run({u"/m/a.x3d", u"--povray"}), 2);
  EXPECT_EQ(run({u"--", u"--povray", u"3.7"}), 1);  // two FILEs of those names
}

TEST_F(CommandLineTest, VersionPrintsTheProjectsVersionAndConvertsNothing) {
  fs.files[u"/m/a.x3d"] = "<X3D/>\n";
  // --version ends the reading of the arguments at once, so the file after it is not converted
  // although it exists.
  EXPECT_EQ(run({u"--version", u"/m/a.x3d"}), 0);
  // The version on a line of its own, then the licence, as GNU tools print it.
  EXPECT_EQ(console.output.substr(0, console.output.find(u'\n') + 1), u"ostrafel " OSTRAFEL_VERSION "\n");
  EXPECT_NE(console.output.find(u"\nCopyright (c) 2026 the Ostrafel authors\n"
                                u"License MIT: <https://opensource.org/licenses/MIT>\n"),
            std::u16string::npos);
  EXPECT_EQ(console.error, u"");
  EXPECT_FALSE(fs.files.count(u"/m/a.inc"));
  // The summary's title carries the same version.
  EXPECT_EQ(std::u16string(kSummaryTitle), u"Ostrafel " OSTRAFEL_VERSION "  p.wendlo 8.8.23");
  EXPECT_EQ(run({u"--", u"--version"}), 1);  // after "--" a file name
}

TEST_F(CommandLineTest, PreviewWritesTheSceneAndSaysSoButNotOverTheUsers) {
  fs.style = PathStyle::posix;
  fs.files[u"/m/a.x3d"] = "<Transform DEF=\"pointData_1_TRANSFORM\"\n translation=\"-1 0 0\"\n"
                          " scale=\"0.1 0.1 0.1\"\n r\n";
  // The --povray value reaches the scene as well as the include: its #version line says 3.7 here
  // and 3.8 in the run without the option. That change also proves that the second run replaced
  // the scene.
  EXPECT_EQ(run({u"--preview", u"--povray", u"3.7", u"/m/a.x3d"}), 0);
  EXPECT_NE(console.output.find(u"-   cones added\n/m/a_preview.pov created\n"), std::u16string::npos);
  EXPECT_NE(fs.files[u"/m/a_preview.pov"].find("#version 3.7;\r\n#include \"a.inc\"\r\n"), std::string::npos);
  // Run again, it writes its own scene anew; a scene of the user stays.
  EXPECT_EQ(run({u"--preview", u"/m/a.x3d"}), 0);
  EXPECT_NE(fs.files[u"/m/a_preview.pov"].find("#version 3.8;\r\n"), std::string::npos);
  fs.files[u"/m/a_preview.pov"] = "// mine\n";
  fs.files[u"/m/a.inc"] = "earlier";
  console.error.clear();
  // The refusal covers both files of the pair. The include could have been written, but it keeps
  // its "earlier" text, so a run that may not replace the scene leaves no new include without one.
  EXPECT_EQ(run({u"--preview", u"/m/a.x3d"}), 1);
  EXPECT_EQ(console.error, u"ostrafel: cannot write /m/a_preview.pov over a file that ostrafel did not write\n");
  EXPECT_EQ(fs.files[u"/m/a_preview.pov"], "// mine\n");
  EXPECT_EQ(fs.files[u"/m/a.inc"], "earlier");
  // Without --preview nothing is said of it.
  console.output.clear();
  EXPECT_EQ(run({u"/m/a.x3d"}), 0);
  EXPECT_EQ(console.output.find(u"preview"), std::u16string::npos);
}

// The program for POV-Ray 3.7 (by its name, see namesPovray37Program) writes
// that form in the dialog run, which takes no option, and on the command
// line unless --povray says otherwise.
TEST_F(CommandLineTest, TheFormOfTheProgramForPovray37) {
  fs.files[u"/m/a.x3d"] = "<Transform DEF=\"pointData_1_TRANSFORM\"\n translation=\"-1 0 0\"\n"
                          " scale=\"0.1 0.1 0.1\"\n r\n";
  // Passes vectorsOnly as the program's own form, which readArguments changes only when --povray
  // is given.
  const auto runAs37 = [this](std::vector<std::u16string> arguments) {
    return runProgram(arguments, fs, console, [this] { return std::make_unique<TerminalDialogs>(console); },
                      FileMessages::printed, PointArrayForm::vectorsOnly);
  };
  const std::string mixedArray = "#declare pointArray = array mixed [pointDataCount][2] ;";
  EXPECT_EQ(runAs37({u"/m/a.x3d"}), 0);
  EXPECT_EQ(fs.files[u"/m/a.inc"].find(mixedArray), std::string::npos);
  EXPECT_NE(fs.files[u"/m/a.inc"].find("[0][1] = <0.1 , 0.1 , 0.1 > ;"), std::string::npos);
  // The option wins over the program's form, in this direction too: 3.8 brings back the mixed
  // array.
  EXPECT_EQ(runAs37({u"--povray", u"3.8", u"/m/a.x3d"}), 0);
  EXPECT_NE(fs.files[u"/m/a.inc"].find(mixedArray), std::string::npos);
  // The dialog run: the terminal's chooser reads the path.
  fs.files.erase(u"/m/a.inc");
  // With no arguments the path comes from the console's scripted input. The include was erased
  // before, so the text found below is that of the dialog run.
  console.input = {u"/m/a.x3d"};
  EXPECT_EQ(runAs37({}), 0);
  EXPECT_NE(fs.files[u"/m/a.inc"].find("[0][1] = <0.1 , 0.1 , 0.1 > ;"), std::string::npos);
}

TEST_F(CommandLineTest, OptionsAndUsage) {
  EXPECT_EQ(run({u"--help"}), 0);
  EXPECT_EQ(console.output.substr(0, 16), u"usage: ostrafel ");
  console.output.clear();

  EXPECT_EQ(run({u"--frobnicate", u"/m/a.x3d"}), 2);
  // Compares the first 36 characters, which stop one letter short of the option's end.
  EXPECT_EQ(console.error.substr(0, 36), u"ostrafel: unknown option --frobnicat");
  EXPECT_FALSE(fs.files.count(u"/m/a.inc"));

  // "--" is an argument, so this is not the dialog run. It names no file either, which makes it a
  // usage error.
  EXPECT_EQ(run({u"--"}), 2);

  // After "--" a name that starts with "-" is a file; so is a lone "-".
  fs.files[u"--help.x3d"] = "<X3D/>\n";
  fs.files[u"-"] = "<X3D/>\n";
  console.output.clear();
  console.error.clear();
  EXPECT_EQ(run({u"--", u"--help.x3d"}), 0);
  EXPECT_TRUE(fs.files.count(u"--help.inc"));
  // A lone "-" has length 1, and the check for unknown options asks for more than one character,
  // so it falls through to the files.
  EXPECT_EQ(run({u"-"}), 0);
  EXPECT_TRUE(fs.files.count(u".inc"));
  EXPECT_EQ(dialogRuns, 0);
}

TEST_F(CommandLineTest, NoArgumentsIsTheDialogRunAndAlwaysExitsZero) {
  console.input = {u"/m/missing.x3d"};
  EXPECT_EQ(run({}), 0);
  EXPECT_EQ(dialogRuns, 1);
  // The whole output is the chooser's title, the message's title and its text, with the cause on a
  // line of its own. The failure shows in the text alone, as the exit code stays 0.
  EXPECT_EQ(console.output,
            u"open x3d file\nInfo:\ncannot open /m/missing.x3d\n" + kNoSuchFile + u"\n");

  console.output.clear();
  EXPECT_EQ(run({}), 0);  // end of input: canceled
  EXPECT_EQ(console.output, u"open x3d file\nInfo:\ncanceled\n");
}

TEST_F(CommandLineTest, AnIncludeIsWrittenOncePerCall) {
  fs.files[u"/m/scene.x3d"] =
      "<Transform DEF=\"pointData_1_TRANSFORM\"\n translation=\"1 2 3\"\n scale=\"1 1 1\"\n"
      " rotation=\"0 0 1 0\"\n";
  fs.files[u"/m/scene.X3D"] = "<X3D/>\n";
  fs.files[u"/m/b.x3d"] = "<X3D/>\n";
  // The first two names differ only in the case of their ending, so both lead to scene.inc. The
  // second is refused, which keeps the include with its one point from being replaced by an empty
  // one; b.x3d is refused the second time in the same way, and the exit code is 1.
  EXPECT_EQ(run({u"/m/scene.x3d", u"/m/scene.X3D", u"/m/b.x3d", u"/m/b.x3d"}), 1);
  EXPECT_EQ(withoutWarnings(console.error),
            u"ostrafel: /m/scene.X3D: /m/scene.inc was already written from /m/scene.x3d\n"
            u"ostrafel: /m/b.x3d: /m/b.inc was already written from /m/b.x3d\n");
  EXPECT_NE(fs.files[u"/m/scene.inc"].find("pointDataCount = 1 "), std::string::npos);
  // Position 0 means that the output starts with the summary of the file converted first.
  EXPECT_EQ(console.output.find(u"scene.inc created \n1  points\n"), 0u);

  // An include that could not be written is no reason to refuse the next.
  fs = MemoryFileSystem();
  fs.files[u"/m/a.x3d"] = "<X3D/>\n";
  fs.files[u"/m/a.X3D"] = "<X3D/>\n";
  fs.failCreate = true;
  console.error.clear();
  EXPECT_EQ(run({u"/m/a.x3d"}), 1);
  fs.failCreate = false;
  console.error.clear();
  // Each call of runProgram makes its own ConversionSeries, so the failed run before has no
  // bearing on this one. a.x3d is converted, and a.X3D is refused because it leads to the same
  // include within this call.
  EXPECT_EQ(run({u"/m/a.x3d", u"/m/a.X3D"}), 1);
  EXPECT_EQ(withoutWarnings(console.error), u"ostrafel: /m/a.X3D: /m/a.inc was already written from /m/a.x3d\n");
}

TEST_F(CommandLineTest, NamesPrintedCannotDriveTheTerminal) {
  // ESC ] 0 ; text BEL is the sequence by which many terminals set their window title, so printing
  // the name unchanged would act on the terminal.
  const std::u16string evil = u"/m/\x1b]0;owned\a";
  fs.files[evil + u".x3d"] = "<X3D/>\n";
  EXPECT_EQ(run({evil + u".x3d", evil + u"-missing.x3d"}), 1);
  // Control characters come out as a backslash and three octal digits: ESC, 0x1b, as \033 and BEL
  // as \007. The rest of the name is printed as it is.
  EXPECT_EQ(console.output.substr(0, 30), u"\\033]0;owned\\007.inc created \n");
  EXPECT_EQ(withoutWarnings(console.error), u"ostrafel: cannot open /m/\\033]0;owned\\007-missing.x3d: " +
                               kNoSuchFile + u"\n");
  // The file itself has its name as it is.
  EXPECT_TRUE(fs.files.count(evil + u".inc"));
}

TEST_F(CommandLineTest, AnUnknownOptionIsPrintedEscapedToo) {
  // ESC [ 2 J clears a terminal's screen. It has to be escaped on this path too, which prints an
  // argument before any file is looked at.
  EXPECT_EQ(run({u"--\x1b[2J"}), 2);
  EXPECT_EQ(console.error.substr(0, 35), u"ostrafel: unknown option --\\033[2J\n");
}

TEST_F(CommandLineTest, StandardOutputThatFailsIsAFailure) {
  const struct {
    const char* what;
    std::errc cause;
    int exitCode;
    bool said;
  } cases[] = {
      {"disk full", std::errc::no_space_on_device, 1, true},
      {"I/O error", std::errc::io_error, 1, true},
      {"closed", std::errc::bad_file_descriptor, 1, true},
      {"reader gone", std::errc::broken_pipe, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new console for each case drops the texts and the failure set by the one before.
    console = ScriptedConsole();
    console.outputFails = std::make_error_code(c.cause);
    fs.files[u"/m/a.x3d"] = "<X3D/>\n";
    // The conversion itself succeeds in each case. The exit code comes from checkedOutput, which
    // looks at the stream after the whole command line has run and lets a broken pipe pass.
    EXPECT_EQ(run({u"/m/a.x3d"}), c.exitCode);
    EXPECT_EQ(withoutWarnings(console.error),
              c.said ? u"ostrafel: write error: " + errorText(console.outputFails) + u"\n" : u"");
    EXPECT_TRUE(fs.files.count(u"/m/a.inc"));  // the conversion itself went through
    // The help text goes through the same check, since runProgram applies it to whatever
    // runCommandLine returns, not to conversions alone.
    EXPECT_EQ(run({u"--help"}), c.exitCode);
  }
  // A failure of its own stays exit 1.
  console = ScriptedConsole();
  console.outputFails = std::make_error_code(std::errc::no_space_on_device);
  EXPECT_EQ(run({u"/m/missing.x3d"}), 1);
}

// The command line of a program that has nowhere to print: each file's
// message goes to the platform's dialogs, recorded here.
class CommandLineWithoutConsoleTest : public CommandLineTest {
 protected:
  // Dialogs that log every call into the fixture; the chooser answers
  // `answer`.
  class RecordingDialogs : public UserDialogs {
   public:
    // The log is kept in the fixture and not in the dialogs, because runProgram owns the dialogs
    // and destroys them before it returns. The fixture must outlive them, as they hold a reference
    // to it.
    RecordingDialogs(CommandLineWithoutConsoleTest& test, std::u16string answer)
        : test_(test), answer_(std::move(answer)) {}
    void initDialogs() override { test_.calls.push_back(u"init"); }
    std::u16string chooseInputFile(const std::u16string&, const std::u16string&,
                                   const std::u16string&, int) override {
      test_.calls.push_back(u"choose");
      return answer_;
    }
    void showMessage(const std::u16string& title, const std::u16string& text) override {
      test_.calls.push_back(u"message");
      test_.messages.push_back({title, text});
    }

   private:
    CommandLineWithoutConsoleTest& test_;
    std::u16string answer_;
  };

  // Unlike run(), asks for the messages in dialogs. The chooser's answer can be empty, because
  // files named on the command line leave nothing to choose.
  int runWithoutConsole(std::vector<std::u16string> arguments) {
    return runProgram(
        arguments, fs, console,
        [this] {
          ++dialogsMade;
          return std::make_unique<RecordingDialogs>(*this, u"");
        },
        FileMessages::shownInDialogs);
  }

  // The messages of the dialog run when the user chooses `path`.
  std::vector<RunMessage> dialogRunMessages(const std::u16string& path) {
    // The logs are emptied before the run and again after it, so the caller gets the messages of
    // this run alone and then starts from empty logs. The factory here does not count towards
    // dialogsMade.
    calls.clear();
    messages.clear();
    EXPECT_EQ(runProgram({}, fs, console,
                         [this, path] { return std::make_unique<RecordingDialogs>(*this, path); }),
              0);
    std::vector<RunMessage> shown = std::move(messages);
    calls.clear();
    // A moved-from vector holds no particular content, so it is cleared before it is used again.
    messages.clear();
    return shown;
  }

  std::vector<std::u16string> calls;
  std::vector<RunMessage> messages;
  int dialogsMade = 0;
};

TEST_F(CommandLineWithoutConsoleTest, EachFileMessageIsTheDialogRunsWithTheExitCode) {
  const std::u16string summaryTitle = u"Ostrafel 0.7  p.wendlo 8.8.23";
  struct Case {
    const char* what;
    std::u16string path;
    bool failCreate;
    int exitCode;
    RunMessage expected;
  };
  // Lines within a dialog text are parted by \r and not \n. A warning belongs to the text of the
  // box, while g.inc, whose include would be the chosen file itself, is refused with nothing
  // written.
  const Case cases[] = {
      {"converted", u"/m/a.x3d", false, 0,
       {summaryTitle, std::u16string(u"a.inc created \r0  points\r-   array added\r-   prism added\r"
                      u"-   lathe added\r-   cubic sweep added\r-   linear sweep added\r"
                      u"-   spheres added\r-   cones added\r\rwarning: ") +
                      kNoTransformWarning + u"\r"}},
      {"missing", u"/m/missing.x3d", false, 1,
       {u"Info:", u"cannot open /m/missing.x3d\r" + kNoSuchFile}},
      {"its own include", u"/m/g.inc", false, 1,
       {u"Info:", u"cannot write /m/g.inc over the chosen file"}},
      {"not writable", u"/m/a.x3d", true, 1,
       {u"Info:", u"cannot write /m/a.inc\r" +
                      errorText(std::make_error_code(std::errc::permission_denied))}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs = MemoryFileSystem();
    fs.files[u"/m/a.x3d"] = "<X3D/>\n";
    fs.files[u"/m/g.inc"] = "chosen";
    fs.failCreate = c.failCreate;
    // The dialog run goes first and is checked against the literal text; the command line is then
    // checked against the dialog run. Both must agree in title and text, though only the command
    // line reports failure in its exit code.
    const std::vector<RunMessage> dialogRun = dialogRunMessages(c.path);
    ASSERT_EQ(dialogRun, std::vector<RunMessage>{c.expected});

    // The dialog run has already written this include where it could, so it is erased for the
    // count below to tell what the command line wrote.
    fs.files.erase(u"/m/a.inc");
    dialogsMade = 0;
    EXPECT_EQ(runWithoutConsole({c.path}), c.exitCode);
    EXPECT_EQ(messages, dialogRun);
    EXPECT_EQ(calls, (std::vector<std::u16string>{u"init", u"message"}));  // no chooser
    EXPECT_EQ(dialogsMade, 1);
    EXPECT_EQ(fs.files.count(u"/m/a.inc"), c.exitCode == 0 && c.path == u"/m/a.x3d" ? 1u : 0u);
    EXPECT_EQ(fs.files[u"/m/g.inc"], "chosen");
    EXPECT_EQ(console.output, u"");
    EXPECT_EQ(console.error, u"");
  }
}

TEST_F(CommandLineWithoutConsoleTest, OneBoxPerFileInTurn) {
  fs.files[u"/m/a.x3d"] = "<X3D/>\n";
  fs.files[u"/m/b.x3d"] = "<X3D/>\n";
  // "--" between the files ends the options and brings no box of its own, so three messages are
  // due. The missing file in the middle does not stop the one after it, and one set of dialogs,
  // set up once, shows them all.
  EXPECT_EQ(runWithoutConsole({u"/m/a.x3d", u"--", u"/m/missing.x3d", u"/m/b.x3d"}), 1);
  EXPECT_EQ(dialogsMade, 1);
  EXPECT_EQ(calls, (std::vector<std::u16string>{u"init", u"message", u"message", u"message"}));
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].text.substr(0, 15), u"a.inc created \r");
  EXPECT_EQ(messages[1], (RunMessage{u"Info:", u"cannot open /m/missing.x3d\r" + kNoSuchFile}));
  EXPECT_EQ(messages[2].text.substr(0, 15), u"b.inc created \r");
  EXPECT_TRUE(fs.files.count(u"/m/a.inc"));
  EXPECT_TRUE(fs.files.count(u"/m/b.inc"));
  EXPECT_EQ(console.output, u"");
  EXPECT_EQ(console.error, u"");

  // Usage errors are no file's message: they stay on the console.
  calls.clear();
  // readArguments returns its exit code before the platform's dialogs are asked for, so
  // dialogsMade stays at the 1 of the run above.
  EXPECT_EQ(runWithoutConsole({u"--frobnicate", u"/m/a.x3d"}), 2);
  EXPECT_EQ(runWithoutConsole({u"--"}), 2);
  EXPECT_EQ(dialogsMade, 1);
  EXPECT_TRUE(calls.empty());
}

// A file system whose every opening throws what no input should cause: a
// fault of the program itself.
class ThrowingFileSystem : public MemoryFileSystem {
 public:
  std::unique_ptr<InputFile> openForReading(const std::u16string&, std::error_code&) override {
    // A logic_error reaches the handler for std::exception; a bad_alloc would be thrown on to the
    // caller instead. The control character in the text shows that internal errors are escaped as
    // well.
    throw std::logic_error("the table lost count\x1b[2J");
  }
};

// A fault of the program ends the run with its text and exit 1: on standard
// error, and in the dialog run in a message box too, never unexplained.
TEST_F(CommandLineWithoutConsoleTest, AnInternalErrorIsSaidAndExitsOne) {
  const std::u16string said = u"ostrafel: internal error: the table lost count\\033[2J";
  ThrowingFileSystem throwing;
  const auto dialogs = [this] { return std::make_unique<RecordingDialogs>(*this, u"/m/a.x3d"); };
  // Messages are printed by default, so runProgram holds no dialogs when the exception arrives,
  // and standard error alone gets the text.
  EXPECT_EQ(runProgram({u"/m/a.x3d"}, throwing, console, dialogs), 1);
  EXPECT_EQ(console.error, said + u"\n");
  EXPECT_TRUE(messages.empty());

  console.error.clear();
  // In the dialog run the dialogs are made before the exception and declared outside the try
  // block, so the handler can still show a box. This is the case in which a run without arguments
  // exits 1 and not 0.
  EXPECT_EQ(runProgram({}, throwing, console, dialogs), 1);
  EXPECT_EQ(console.error, said + u"\n");
  EXPECT_EQ(messages, (std::vector<RunMessage>{{u"Info:", said}}));
}

}  // namespace
}  // namespace ostrafel
