/*
 * Drives the dialog run against an in-memory file system and checks the dialog calls, the message
 * shown and the bytes of the files afterwards. Tests that go through run() fill fs.files, give
 * ScriptedDialogs the path to choose, run once and compare. The fault test also sets switches on
 * the file system so that a chosen step fails. Message layout and summary text are checked by
 * calling conversionMessage and summaryText directly.
 */
#include "run/conversion_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/reference/warning_texts_for_tests.h"
#include "testing/doubles/memory_file_system.h"
#include "text/native_text.h"

namespace ostrafel {
namespace {

// Dialogs that answer the chooser from a script and record every call.
class ScriptedDialogs : public UserDialogs {
 public:
  explicit ScriptedDialogs(std::u16string answer) : answer_(std::move(answer)) {}
  void initDialogs() override { calls.push_back(u"init"); }
  std::u16string chooseInputFile(const std::u16string& title, const std::u16string& defaultFile,
                                 const std::u16string& filter, int filterPosition) override {
    // The position becomes one character counted from u'0', which reads as a digit only for 0 to
    // 9; run() passes 0. The cast is needed because the sum is an int, which cannot be appended to
    // a u16string with +.
    calls.push_back(u"choose " + title + u"|" + defaultFile + u"|" + filter + u"|" +
                    static_cast<char16_t>(u'0' + filterPosition));
    return answer_;
  }
  void showMessage(const std::u16string& title, const std::u16string& text) override {
    calls.push_back(u"message");
    messages.push_back({title, text});
  }
  std::vector<std::u16string> calls;
  std::vector<RunMessage> messages;

 private:
  std::u16string answer_;
};

// The whole include for a base name of scene and an input without point-data records. It is
// compared byte for byte, so the mix of \r\n and \r\r\n line ends is part of the expectation.
constexpr char kHeader[] =
    "//   pointData from scene.x3d\r\n"
    "//   p.wendlo 8.8.2023\r\r\n"
    "//   note: lathe requires positive x for all points\r\n"
    "//         prisms are plotted on z plane and extrude in y\r\n"
    "\r\r\n"
    "\r\r\n";

// The summary for a count of 0. It ends in \r, so one more \r after it makes the empty line before
// notes or warnings.
const std::u16string kSceneSummary =
    u"scene.inc created \r0  points\r-   array added\r-   prism added\r-   lathe added\r"
    u"-   cubic sweep added\r-   linear sweep added\r-   spheres added\r-   cones added\r";

// An empty answer from the chooser stands for a cancel. run() then returns before it converts, so
// the file put in beforehand must stay the only one and nothing may be read.
TEST(ConversionRun, CancelShowsOneMessageAndTouchesNothing) {
  MemoryFileSystem fs;
  fs.files[u"D:\\Models\\scene.x3d"] = "<X3D/>";
  ScriptedDialogs dialogs(u"");
  ConversionRun(dialogs, fs).run();
  EXPECT_EQ(dialogs.calls,
            (std::vector<std::u16string>{
                u"init",
                u"choose open x3d file|C:\\file.x3d|x3d (*.x3d)|*.x3d|compressed x3d (*.x3dz)|*.x3dz|0",
                u"message"}));
  EXPECT_EQ(dialogs.messages, (std::vector<RunMessage>{{u"Info:", u"canceled"}}));
  EXPECT_EQ(fs.files.size(), 1u);
  EXPECT_EQ(fs.reads, 0);
  EXPECT_EQ(fs.openOutputs, 0);
}

TEST(ConversionRun, WritesTheIncludeBesideTheInputAndShowsTheSummary) {
  MemoryFileSystem fs;
  fs.files[u"D:\\Models\\scene.x3d"] = "<X3D>\n<Scene/>\n</X3D>\n";
  ScriptedDialogs dialogs(u"D:\\Models\\scene.x3d");
  ConversionRun(dialogs, fs).run();
  EXPECT_EQ(fs.files[u"D:\\Models\\scene.inc"], kHeader);
  EXPECT_EQ(std::string(kHeader).size(), 174u);  // "scene" is as long as "curve"
  // The title is spelled out instead of taken from kSummaryTitle, so a new OSTRAFEL_VERSION fails
  // here until this literal follows it.
  EXPECT_EQ(dialogs.messages,
            (std::vector<RunMessage>{{u"Ostrafel 0.7  p.wendlo 8.8.23",
                                      kSceneSummary + u"\rwarning: " + kNoTransformWarning + u"\r"}}));
  EXPECT_EQ(fs.files[u"D:\\Models\\scene.x3d"], "<X3D>\n<Scene/>\n</X3D>\n");
}

// After the summary and an empty line, the notes (how the file was read),
// then the warnings, each on its line.
TEST(ConversionRun, TheSummaryIsFollowedByTheNotesThenTheWarnings) {
  // A default Conversion counts as converted with 0 points, so the layout can be checked without
  // any file.
  Conversion conversion;
  conversion.baseName = u"scene";
  EXPECT_EQ(conversionMessage(conversion).text, kSceneSummary);
  conversion.notes = {u"n1", u"n2"};
  EXPECT_EQ(conversionMessage(conversion).text, kSceneSummary + u"\rnote: n1\rnote: n2\r");
  conversion.warnings = {u"w1"};
  EXPECT_EQ(conversionMessage(conversion), (RunMessage{kSummaryTitle, kSceneSummary + u"\rnote: n1\rnote: n2\rwarning: w1\r"}));
  conversion.notes.clear();
  EXPECT_EQ(conversionMessage(conversion).text, kSceneSummary + u"\rwarning: w1\r");

  // A scene on one line that no rule warns about: the note alone.
  MemoryFileSystem fs;
  // The reference is to the string stored in fs.files, so the appends below extend the file
  // itself. With no line break between its elements, the scene is out of Blender's line layout and
  // is read as XML, which gives the note.
  std::string& x3d = fs.files[u"/m/scene.x3d"] = "<X3D><Scene>";
  int n = 0;
  for (const char* translation : {"-1 0 0", "-1.2 1 0.5", "-1.1 2 1", "-0.9 3 1.2"}) {
    x3d += "<Transform DEF='pointData_00" + std::to_string(++n) + "' translation='" + translation +
           "' scale='0.1 0.1 0.1'/>";
  }
  x3d += "</Scene></X3D>\n";
  ScriptedDialogs dialogs(u"/m/scene.x3d");
  ConversionRun(dialogs, fs).run();
  // Cutting kSceneSummary at the two spaces before "points" drops its name line and its 0; the new
  // front puts 4 there, one for each Transform added above.
  const std::u16string summary = u"scene.inc created \r4" + kSceneSummary.substr(kSceneSummary.find(u"  points"));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, kSummaryTitle);
  EXPECT_EQ(dialogs.messages[0].text, summary + u"\rnote: " + kReadAsXmlNote + u"\r");
}

TEST(ConversionRun, SecondRunReplacesTheFirstInclude) {
  MemoryFileSystem fs;
  fs.files[u"/m/scene.x3d"] = "<X3D/>\n";
  // More than 500 bytes against the header's 174: if the new include were written over the old
  // bytes without cutting them off, the rest would show in the comparison.
  fs.files[u"/m/scene.inc"] = "written by an earlier run, and longer than the header" +
                              std::string(500, '.');
  ScriptedDialogs dialogs(u"/m/scene.x3d");
  ConversionRun(dialogs, fs).run();
  EXPECT_EQ(fs.files[u"/m/scene.inc"], kHeader);
}

TEST(ConversionRun, SummaryCountsPointDataAndNamesTheFile) {
  // 46 characters reach the end of the array line: 19 for the name line, 11 for the count line and
  // 16 for the array line.
  EXPECT_EQ(summaryText(u"scene", 12).substr(0, 46), u"scene.inc created \r12  points\r-   array added\r");
  EXPECT_EQ(summaryText(u"", 0).substr(0, 14), u".inc created \r");
}

// Each fault ends with its own message and leaves every file as it was.
TEST(ConversionRun, FaultsLeaveTheFilesAsTheyWere) {
  struct Fault {
    const char* name;
    std::u16string chosen;
    // The rows below set these five by position, in this order. The three flags after the text
    // default to false, so a row lists them only where it needs one.
    bool unreadable, failCreate, failWrite, failCommit, failRead;
    std::u16string text;
    bool readOnly = false, outOfMemory = false, emptyInput = false;
  };
  // The memory file system fails as the real ones do, with these causes.
  const auto because = [](std::errc cause) {
    // Built with errorText, as conversionMessage does it, so the expectation follows whatever
    // wording errorText gives for the cause.
    return u"\r" + errorText(std::make_error_code(cause));
  };
  // Two rows need no switch: missing.x3d is not among the files, and for scene.inc the include's
  // path is the input's own. That refusal has no cause, so its text is one line.
  const Fault faults[] = {
      {"input missing", u"/m/missing.x3d", false, false, false, false, false,
       u"cannot open /m/missing.x3d" + because(std::errc::no_such_file_or_directory)},
      {"input unreadable", u"/m/scene.x3d", true, false, false, false, false,
       u"cannot open /m/scene.x3d" + because(std::errc::permission_denied)},
      {"read fails", u"/m/scene.x3d", false, false, false, false, true,
       u"cannot read /m/scene.x3d" + because(std::errc::io_error)},
      {"create fails", u"/m/scene.x3d", false, true, false, false, false,
       u"cannot write /m/scene.inc" + because(std::errc::permission_denied)},
      {"write fails", u"/m/scene.x3d", false, false, true, false, false,
       u"cannot write /m/scene.inc" + because(std::errc::no_space_on_device)},
      {"close fails", u"/m/scene.x3d", false, false, false, true, false,
       u"cannot write /m/scene.inc" + because(std::errc::io_error)},
      {"chosen file is its own include", u"/m/scene.inc", false, false, false, false, false, u"cannot write /m/scene.inc over the chosen file"},
      {"include write-protected", u"/m/scene.x3d", false, false, false, false, false, u"cannot write /m/scene.inc\rit is read-only", true, false},
      {"memory runs out", u"/m/scene.x3d", false, false, false, false, false, u"cannot read /m/scene.x3d\rout of memory", false, true},
      // What a failed export leaves: it must not replace the last good include.
      {"input empty", u"/m/scene.x3d", false, false, false, false, false,
       u"cannot read /m/scene.x3d\rthe file is empty", false, false, true},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.name);
    MemoryFileSystem fs;
    // The tag is left open, and the read limit of 20 falls inside the DEF value, after "poin".
    fs.files[u"/m/scene.x3d"] = "<Transform DEF=\"pointData_1_TRANSFORM\"\n";
    fs.files[u"/m/scene.inc"] = "earlier include";
    if (fault.emptyInput) fs.files[u"/m/scene.x3d"] = "";
    // A copy, taken once the empty input is in place, so that row too is compared with its own
    // starting state.
    const auto before = fs.files;
    if (fault.unreadable) fs.unreadable.insert(fault.chosen);
    fs.failCreate = fault.failCreate;
    // Ten bytes end inside the header, which is 174 bytes long for this base name.
    fs.writeLimit = fault.failWrite ? 10 : -1;
    fs.failCommit = fault.failCommit;
    // In the middle of the first record, whose lines then seem to end early.
    fs.readLimit = fault.failRead ? 20 : -1;
    if (fault.readOnly) fs.readOnly.insert(u"/m/scene.inc");
    fs.outOfMemoryAt = fault.outOfMemory ? 30 : -1;
    ScriptedDialogs dialogs(fault.chosen);
    ConversionRun(dialogs, fs).run();
    EXPECT_EQ(dialogs.messages, (std::vector<RunMessage>{{u"Info:", fault.text}}));
    // Equal maps mean that no file was added, changed or removed.
    EXPECT_EQ(fs.files, before);
    EXPECT_EQ(fs.openOutputs, 0);
  }
}

// Under POSIX's rules a backslash is part of the name: the include, the
// summary and the header all follow the file that is written.
TEST(ConversionRun, NamesFollowTheIncludeWrittenUnderPosixRules) {
  MemoryFileSystem fs;
  fs.style = PathStyle::posix;
  fs.files[u"/m/a\\b.x3d"] = "<X3D/>\n";
  ScriptedDialogs dialogs(u"/m/a\\b.x3d");
  ConversionRun(dialogs, fs).run();
  // Looked up with count first, because operator[] on the next line would add an empty entry for a
  // missing include.
  ASSERT_TRUE(fs.files.count(u"/m/a\\b.inc"));
  EXPECT_EQ(fs.files[u"/m/a\\b.inc"].substr(0, 29), "//   pointData from a\\b.x3d\r\n");
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text.substr(0, 17), u"a\\b.inc created \r");
}

TEST(ConversionRun, TwoSpellingsOfTheChosenFileCountAsOne) {
  MemoryFileSystem fs;
  fs.files[u"C:\\M\\Gear.INC"] = "chosen";
  fs.files[u"C:\\M\\Gear.inc"] = "chosen";
  // The two names differ as text, so only the file system's answer can show that the include would
  // replace the chosen file.
  fs.samePaths.insert({u"C:\\M\\Gear.INC", u"C:\\M\\Gear.inc"});
  ScriptedDialogs dialogs(u"C:\\M\\Gear.INC");
  ConversionRun(dialogs, fs).run();
  EXPECT_EQ(fs.files[u"C:\\M\\Gear.inc"], "chosen");
}

}  // namespace
}  // namespace ostrafel
