// The text files on real Windows files: the byte cases of the reader and the
// writer through CreateFileW, ReadFile and WriteFile, files held open by
// another handle, the replacement of an earlier include, and file identity.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "text/code_page.h"
#include "files/file_errors.h"
#include "files/file_system.h"
#include "testing/doubles/file_system_contract.h"
#include "text/native_text.h"
#include "textio/text_line_reader.h"
#include "textio/text_line_writer.h"

namespace ostrafel {
namespace {

// Removes the folder `folder` with everything in it.
void removeAll(const std::u16string& folder) {
  WIN32_FIND_DATAW found;
  // The pattern lists files and folders alike. When the folder is missing, the search yields the
  // invalid handle and the removal below merely fails, so SetUp may call this for a folder that
  // was never made.
  HANDLE h = FindFirstFileW(nativePath(folder + u"\\*"), &found);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::u16string n = reinterpret_cast<const char16_t*>(found.cFileName);
      // Without this skip the recursion would enter the folder itself and then its parent.
      // continue in a do loop still evaluates the condition, so the search moves on.
      if (n == u"." || n == u"..") continue;
      const std::u16string p = folder + u"\\" + n;
      // DeleteFileW refuses a read-only file, and some tests leave one behind, so the attributes
      // are reset first.
      SetFileAttributesW(nativePath(p), FILE_ATTRIBUTE_NORMAL);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        removeAll(p);
      } else {
        DeleteFileW(nativePath(p));
      }
    } while (FindNextFileW(h, &found));
    // The search handle goes before the folder does: an open search keeps the folder in use, and
    // RemoveDirectoryW takes only an empty one.
    FindClose(h);
  }
  RemoveDirectoryW(nativePath(folder));
}

// The contract's test folder on a real Windows file system.
class Win32Harness : public FileSystemHarness {
 public:
  Win32Harness() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    static int serial = 0;
    dir_ = reinterpret_cast<const char16_t*>(temp);
    // The process number keeps test programs that run side by side apart, the serial the harnesses
    // within one: the second harness of process 1234 gets "ostrafel-contract-1234-2". GetTempPathW
    // ends its path with a backslash, so none is added.
    dir_ += u"ostrafel-contract-" + fromNative(std::to_string(GetCurrentProcessId())) + u"-" +
            fromNative(std::to_string(++serial));
    CreateDirectoryW(nativePath(dir_), nullptr);
  }
  ~Win32Harness() override { removeAll(dir_); }
  FileSystem& fileSystem() override { return realFileSystem(); }
  std::u16string path(const std::string& name) override {
    std::u16string p = dir_ + u"\\" + fromNative(name);
    // Turns a name such as "sub/a.inc" into one with backslashes throughout, so that the paths
    // handed out have one spelling.
    for (char16_t& c : p) {
      if (c == u'/') c = u'\\';
    }
    return p;
  }
  void put(const std::string& name, const std::string& bytes) override {
    HANDLE h = CreateFileW(nativePath(path(name)), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    // The handle shares the file with no one, so it must be closed before the file system under
    // test can open the file.
    CloseHandle(h);
  }
  std::optional<std::string> get(const std::string& name) override {
    HANDLE h = CreateFileW(nativePath(path(name)), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // No value means that the file could not be opened, be it missing or held by a handle that
    // does not share reading. An empty file gives an empty string instead.
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes;
    char block[4096];
    // At the end of the file ReadFile succeeds with a count of 0, so the loop needs the count as
    // well as the result.
    DWORD got = 0;
    while (ReadFile(h, block, sizeof(block), &got, nullptr) && got > 0) bytes.append(block, got);
    CloseHandle(h);
    return bytes;
  }
  void makeFolder(const std::string& name) override {
    CreateDirectoryW(nativePath(path(name)), nullptr);
  }
  std::vector<std::string> entries() override {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(nativePath(dir_ + u"\\*"), &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
      const std::u16string n = reinterpret_cast<const char16_t*>(found.cFileName);
      if (n != u"." && n != u"..") names.push_back(toNative(n));
    } while (FindNextFileW(h, &found));
    FindClose(h);
    // The order in which a search returns names depends on the file system; sorting makes the list
    // comparable with a fixed one.
    std::sort(names.begin(), names.end());
    return names;
  }
  void makeReadOnly(const std::string& name) override {
    SetFileAttributesW(nativePath(path(name)), FILE_ATTRIBUTE_READONLY);
  }
  bool cut(const std::string& name, std::size_t size) override {
    HANDLE h = CreateFileW(nativePath(path(name)), GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;  // the reader shares it with no one
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(size);
    // SetEndOfFile cuts at the file pointer, so the pointer has to be moved first; if that fails,
    // the file keeps its length.
    const bool cut = SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && SetEndOfFile(h);
    CloseHandle(h);
    return cut;
  }
  // The reader shares the file with no one, but a handle that asks only to
  // set its attributes needs no share: its times are set to what they were
  // until its change time, which moves on only at each tick of the clock,
  // is later than before.
  bool rewriteKeepingTime(const std::string& name) override {
    HANDLE h = CreateFileW(nativePath(path(name)), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    FILE_BASIC_INFO before;
    bool done = GetFileInformationByHandleEx(h, FileBasicInfo, &before, sizeof before);
    bool later = false;
    // The first try goes without a wait; after that there is a pause of about a millisecond before
    // each, up to 1000 tries. The loop also ends as soon as a call fails.
    for (int attempt = 0; done && !later && attempt < 1000; ++attempt) {
      if (attempt > 0) Sleep(1);
      // Writing the old times back leaves the size and the last write time of a FileStamp equal,
      // so only its change time can reveal that the file was touched. That is the case for which
      // changeSinceOpening compares `changed` as well.
      FILE_BASIC_INFO times = before;
      times.ChangeTime.QuadPart = 0;  // not set: the system moves it on
      FILE_BASIC_INFO after;
      done = SetFileInformationByHandle(h, FileBasicInfo, &times, sizeof times) &&
             GetFileInformationByHandleEx(h, FileBasicInfo, &after, sizeof after);
      // `after` is filled only when both calls succeeded, hence the test of `done` before it is
      // read.
      later = done && after.ChangeTime.QuadPart != before.ChangeTime.QuadPart;
    }
    CloseHandle(h);
    // False also when the change time never moved on, so a caller can tell that the file would
    // look unchanged.
    return later;
  }

 private:
  std::u16string dir_;
};

// The suite gets a function that makes a harness, not a harness, so each call starts with a new
// folder, which the harness removes when destroyed.
INSTANTIATE_TEST_SUITE_P(Win32, FileSystemContractTest,
                         testing::Values(FileSystemUnderTest{
                             "Real", [] { return std::make_unique<Win32Harness>(); }, true}),
                         fileSystemName);

// Gives each test a folder of its own. put, get, entries and holdOpen call Windows directly, so
// what they report does not depend on the file system under test; only readAll goes through it.
class Win32FileSystemTest : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    static int serial = 0;
    dir_ = reinterpret_cast<const char16_t*>(temp);
    // The prefix differs from that of Win32Harness, because both serials start at 1 within the
    // same process.
    dir_ += u"ostrafel-fs-" + text(GetCurrentProcessId()) + u"-" + text(++serial);
    // A folder of that name left by an earlier run that was stopped (the
    // process number comes again) is cleared first.
    removeAll(dir_);
    ASSERT_TRUE(CreateDirectoryW(nativePath(dir_), nullptr));
  }
  void TearDown() override { removeAll(dir_); }

  static std::u16string text(unsigned long n) {
    const std::string s = std::to_string(n);
    // Digits are ASCII, so each char widens to the same character without a code page.
    return std::u16string(s.begin(), s.end());
  }
  std::u16string path(const std::u16string& name) const { return dir_ + u"\\" + name; }

  void put(const std::u16string& name, const std::string& bytes) const {
    HANDLE h = CreateFileW(nativePath(path(name)), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on and
    // fails at its own checks.
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    ASSERT_EQ(written, bytes.size());
    CloseHandle(h);
  }
  std::string get(const std::u16string& name) const {
    HANDLE h = CreateFileW(nativePath(path(name)), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // An ASSERT cannot be used in a function that returns a value, so a text that no test writes
    // stands for the failure and stays distinct from an empty file.
    if (h == INVALID_HANDLE_VALUE) return "<cannot open>";
    std::string bytes;
    char block[1000];
    DWORD got = 0;
    while (ReadFile(h, block, sizeof(block), &got, nullptr) && got > 0) bytes.append(block, got);
    CloseHandle(h);
    return bytes;
  }
  std::vector<std::u16string> entries() const {
    std::vector<std::u16string> names;
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(nativePath(dir_ + u"\\*"), &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
      const std::u16string n = reinterpret_cast<const char16_t*>(found.cFileName);
      if (n != u"." && n != u"..") names.push_back(n);
    } while (FindNextFileW(h, &found));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
  }
  // Another handle on the file with share mode 0, as another program that
  // has it open would hold it.
  HANDLE holdOpen(const std::u16string& name) const {
    // The caller closes the handle; while it is open, get cannot read the file and removeAll
    // cannot delete it.
    return CreateFileW(nativePath(path(name)), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  std::vector<std::u16string> readAll(const std::u16string& name) const {
    TextLineReader reader = TextLineReader::openForReading(realFileSystem(), path(name));
    EXPECT_TRUE(reader.isOpen());
    std::vector<std::u16string> lines;
    while (!reader.atEnd()) lines.push_back(reader.readLine());
    // Reading past the last line must give empty text, not repeat a line or fail.
    EXPECT_EQ(reader.readLine(), u"");
    // The open reader shares the file with no one. ReaderByteCases writes the same name again for
    // each case, which works only once this handle is gone.
    reader.close();
    return lines;
  }

  std::u16string dir_;
};

using Lines = std::vector<std::u16string>;

TEST_F(Win32FileSystemTest, TheCodePageIsTheOneTheTestsRunUnder) {
  // LC_ALL=C.UTF-8 under Wine gives the ANSI code page 1252.
  EXPECT_EQ(GetACP(), 1252u);
  // The byte cases below are stated for code page 1252, where each byte is one character; under
  // another one their expected texts would not hold.
  EXPECT_TRUE(ansiKeepsAscii());
}

// The undecoded search agrees with the decoded text under every ANSI code
// page. Under 932 the bytes 81 69 are one character, so "\x81ifs" does not
// hold "ifs"; CTest runs this case a second time under that code page.
TEST_F(Win32FileSystemTest, LineHoldsAnswersForTheDecodedText) {
  // The escape ends after 81 because "i" is no hexadecimal digit, so the line is the four bytes 81
  // 69 66 73.
  put(u"dbcs.x3d", "\x81ifs\nifs\n");
  TextLineReader reader = TextLineReader::openForReading(realFileSystem(), path(u"dbcs.x3d"));
  reader.readUndecodedLine();
  // The run under the second code page sets this variable. The check stops that run from passing
  // unnoticed under the usual code page; without the variable, whichever code page is active is
  // accepted.
  if (const char* expected = std::getenv("OSTRAFEL_EXPECT_ACP")) {
    ASSERT_EQ(GetACP(), static_cast<UINT>(std::atoi(expected)));
  }
  const bool doubleByte = GetACP() == 932;
  EXPECT_EQ(ansiKeepsAscii(), !doubleByte);
  EXPECT_EQ(reader.lineHolds("ifs"), !doubleByte);
  // The bytes 66 73 follow the double-byte character as characters of their own, so "fs" is found
  // either way.
  EXPECT_EQ(reader.lineHolds("fs"), true);
  // Under 932 the line is one double-byte character, "f" and "s", thus 3; otherwise each of the
  // four bytes is a character.
  EXPECT_EQ(reader.decodedLine().size(), doubleByte ? 3u : 4u);
  // The second line has no lead byte before "ifs", so the search must succeed under either code
  // page.
  reader.readUndecodedLine();
  EXPECT_TRUE(reader.lineHolds("ifs"));
}

TEST_F(Win32FileSystemTest, ReaderByteCases) {
  const struct {
    // A std::string, not a pointer to char, so that a case can hold a zero byte: "A\0B\n" is given
    // with its length of 4 and would otherwise stop after "A".
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"1\r\n2\n3\r4", {u"1", u"2", u"3", u"4"}},
      {"A\r\r\nB", {u"A", u"", u"B"}},
      {"A\n\rB", {u"A", u"", u"B"}},
      {std::string("A\0B\n", 4), {u"A", u"B"}},
      {"A\r", {u"A"}},
      {"A\r\n", {u"A"}},
      {"A\n\n", {u"A", u""}},
      {"", {}},
      {"\xEF\xBB\xBF" "A", {u"\u00EF\u00BB\u00BF" u"A"}},
  };
  // CR, LF and CR LF each end one line. In "A\r\r\nB" the first CR ends "A", and the CR LF after
  // it ends an empty line; in "A\n\rB" the LF and the CR are two ends. An end at the very end of
  // the file starts no further line, so "A\r\n" is one line.
  for (const auto& c : cases) {
    put(u"in.x3d", c.bytes);
    EXPECT_EQ(readAll(u"in.x3d"), c.lines) << "bytes: " << testing::PrintToString(c.bytes);
  }
}

TEST_F(Win32FileSystemTest, EveryByteRoundTripsThroughTheCodePage) {
  std::string bytes;
  // Zero, LF and CR are left out because they end a line; the other 253 bytes must come back as a
  // single line.
  for (int b = 1; b < 256; ++b) {
    if (b != '\n' && b != '\r') bytes.push_back(static_cast<char>(b));
  }
  put(u"all.x3d", bytes);
  const Lines lines = readAll(u"all.x3d");
  ASSERT_EQ(lines.size(), 1u);
  // Code page 1252 assigns no character to these five bytes. They must decode to the control
  // characters of the same number, such as 81 to U+0081, since a substitute character could not be
  // turned back into the byte.
  for (char16_t undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
    EXPECT_NE(lines[0].find(undefined), std::u16string::npos) << int{undefined};
  }
  TextLineWriter writer = TextLineWriter::createForWriting(realFileSystem(), path(u"all.inc"));
  writer.writeLine(lines[0]);
  ASSERT_TRUE(writer.close());
  EXPECT_EQ(get(u"all.inc"), bytes + "\r\n");
}

TEST_F(Win32FileSystemTest, LongLinesComeWholeBothWays) {
  // Longer than several read blocks and write buffers.
  const std::string longLine(3 * kReadBlockSize + 17, 'x');
  // After "a\n" the long line ends 3 * kReadBlockSize + 19 bytes into the file, so it crosses
  // block borders and does not stop at one. The last line has no end, yet must be read too.
  put(u"long.x3d", "a\n" + longLine + "\nb");
  EXPECT_EQ(readAll(u"long.x3d"), (Lines{u"a", std::u16string(longLine.size(), u'x'), u"b"}));

  TextLineWriter writer = TextLineWriter::createForWriting(realFileSystem(), path(u"long.inc"));
  writer.writeLine(u"a");
  writer.writeLine(std::u16string(longLine.size(), u'x'));
  writer.writeLine(u"b");
  ASSERT_TRUE(writer.close());
  EXPECT_EQ(get(u"long.inc"), "a\r\n" + longLine + "\r\nb\r\n");
}

TEST_F(Win32FileSystemTest, WriterReplacesAnEarlierLongerFile) {
  put(u"scene.inc", "an earlier, longer include file\r\nwith two lines\r\n");
  TextLineWriter writer = TextLineWriter::createForWriting(realFileSystem(), path(u"scene.inc"));
  ASSERT_TRUE(writer.isOpen());
  writer.writeLine(u"");
  writer.writeLine(u"\r");
  writer.writeLine(u"abc");
  // Until the close the earlier file is untouched.
  EXPECT_EQ(get(u"scene.inc"), "an earlier, longer include file\r\nwith two lines\r\n");
  ASSERT_TRUE(writer.close());
  // The empty line gives CR LF, and the CR is written as it is before its own CR LF: 2 + 3 + 5 =
  // 10 bytes in place of the earlier 49, with no tail of the old text.
  EXPECT_EQ(get(u"scene.inc"), "\r\n\r\r\nabc\r\n");
  // The new file took over the name of the include, so no second entry may remain.
  EXPECT_EQ(entries(), Lines{u"scene.inc"});
}

TEST_F(Win32FileSystemTest, WriterClosedAtOnceLeavesAnEmptyFile) {
  TextLineWriter writer = TextLineWriter::createForWriting(realFileSystem(), path(u"empty.inc"));
  // Closing without a line still commits, unlike dropping the writer, which leaves no file.
  ASSERT_TRUE(writer.close());
  EXPECT_EQ(get(u"empty.inc"), "");
  EXPECT_EQ(entries(), Lines{u"empty.inc"});
}

TEST_F(Win32FileSystemTest, InputHeldByAnotherHandleDoesNotOpen) {
  put(u"held.x3d", "A\n");
  HANDLE other = holdOpen(u"held.x3d");
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  TextLineReader reader = TextLineReader::openForReading(realFileSystem(), path(u"held.x3d"));
  EXPECT_FALSE(reader.isOpen());
  // A reader that failed to open behaves like one on an empty file, so a loop over its lines ends
  // at once.
  EXPECT_TRUE(reader.atEnd());
  EXPECT_EQ(reader.readLine(), u"");
  CloseHandle(other);
}

TEST_F(Win32FileSystemTest, OpenReaderKeepsOthersOut) {
  put(u"mine.x3d", "A\n");
  TextLineReader reader = TextLineReader::openForReading(realFileSystem(), path(u"mine.x3d"));
  ASSERT_TRUE(reader.isOpen());
  HANDLE other = holdOpen(u"mine.x3d");
  EXPECT_EQ(other, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
  reader.close();
}

TEST_F(Win32FileSystemTest, IncludeHeldByAnotherHandleIsLeftUntouched) {
  put(u"held.inc", "the earlier include\r\n");
  HANDLE other = holdOpen(u"held.inc");
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  TextLineWriter writer = TextLineWriter::createForWriting(realFileSystem(), path(u"held.inc"));
  writer.writeLine(u"new text");
  // Creating the writer needs only a new file beside the include. The other handle is met in
  // commit, where the probe that asks for DELETE access is refused before ReplaceFileW is tried.
  EXPECT_FALSE(writer.close());
  // The other handle shares nothing, so get could not open the file before this.
  CloseHandle(other);
  EXPECT_EQ(get(u"held.inc"), "the earlier include\r\n");
  // The writer still exists here, so the failed close itself must have removed the new file.
  EXPECT_EQ(entries(), Lines{u"held.inc"});
}

TEST_F(Win32FileSystemTest, ReadOnlyIncludeIsLeftUntouched) {
  put(u"locked.inc", "the earlier include\r\n");
  ASSERT_TRUE(SetFileAttributesW(nativePath(path(u"locked.inc")), FILE_ATTRIBUTE_READONLY));
  TextLineWriter writer = TextLineWriter::createForWriting(realFileSystem(), path(u"locked.inc"));
  writer.writeLine(u"new text");
  EXPECT_FALSE(writer.close());
  // The cause must survive the writeLine and close that follow the refusal, so that it can still
  // be reported.
  EXPECT_EQ(writer.error(), FileError::readOnly);
  EXPECT_EQ(get(u"locked.inc"), "the earlier include\r\n");
  EXPECT_EQ(entries(), Lines{u"locked.inc"});
}

TEST_F(Win32FileSystemTest, AbandonedWriterRemovesItsFile) {
  {
    // The inner block ends the writer without a close; the output file is then destroyed
    // uncommitted and deletes what it had created.
    TextLineWriter writer =
        TextLineWriter::createForWriting(realFileSystem(), path(u"gone.inc"));
    ASSERT_TRUE(writer.isOpen());
    writer.writeLine(u"never committed");
  }
  EXPECT_EQ(entries(), Lines{});
}

TEST_F(Win32FileSystemTest, FoldersMissingFilesAndMissingFoldersDoNotOpen) {
  ASSERT_TRUE(CreateDirectoryW(nativePath(path(u"folder.x3d")), nullptr));
  EXPECT_FALSE(TextLineReader::openForReading(realFileSystem(), path(u"folder.x3d")).isOpen());
  EXPECT_FALSE(TextLineReader::openForReading(realFileSystem(), path(u"missing.x3d")).isOpen());
  TextLineWriter writer =
      TextLineWriter::createForWriting(realFileSystem(), path(u"no folder\\a.inc"));
  // In a missing folder the search for a free name gets ERROR_PATH_NOT_FOUND, not
  // ERROR_FILE_NOT_FOUND, and stops at once, so no file is created.
  EXPECT_FALSE(writer.isOpen());
  writer.writeLine(u"x");
  EXPECT_FALSE(writer.close());
  EXPECT_EQ(entries(), Lines{u"folder.x3d"});
}

TEST_F(Win32FileSystemTest, VeryLongNamesStillGetANewFile) {
  // A name that leaves no room for the new file's suffix within MAX_PATH.
  const std::u16string name(MAX_PATH - 8 - dir_.size(), u'n');
  TextLineWriter writer = TextLineWriter::createForWriting(realFileSystem(), path(name));
  ASSERT_TRUE(writer.isOpen());
  writer.writeLine(u"abc");
  ASSERT_TRUE(writer.close());
  EXPECT_EQ(get(name), "abc\r\n");
  EXPECT_EQ(entries(), Lines{name});
}

TEST_F(Win32FileSystemTest, SameFileByIdentityNotSpelling) {
  put(u"Gear.inc", "x");
  // The same content as Gear.inc, so a comparison by content would wrongly call the two the same
  // file.
  put(u"other.inc", "x");
  FileSystem& fs = realFileSystem();
  const struct {
    std::u16string a, b;
    bool same;
  } cases[] = {
      {path(u"Gear.inc"), path(u"Gear.inc"), true},
      {path(u"Gear.inc"), path(u"GEAR.INC"), true},
      {path(u"gear.inc"), dir_ + u"/Gear.inc", true},
      // Windows resolves "." and ".." in the text, even past a missing folder.
      {path(u"Gear.inc"), dir_ + u"\\.\\sub\\..\\Gear.inc", true},
      {path(u"Gear.inc"), dir_ + u"\\.\\Gear.inc", true},
      {path(u"Gear.inc"), path(u"other.inc"), false},
      {path(u"Gear.inc"), path(u"missing.inc"), false},
      {path(u"missing.inc"), path(u"missing.inc"), false},
  };
  for (const auto& c : cases) {
    // Made anew for each case, because isSameFile sets the error but does not clear it.
    std::error_code error;
    EXPECT_EQ(fs.isSameFile(c.a, c.b, error), c.same)
        << testing::PrintToString(toNative(c.a)) << " " << testing::PrintToString(toNative(c.b));
    // A missing file is an answer, not an error: the cases with missing.inc must give false and
    // leave the error unset.
    EXPECT_FALSE(error) << error.message();
  }
}

TEST_F(Win32FileSystemTest, HardLinksAreTheSameFile) {
  put(u"gear.inc", "x");
  ASSERT_TRUE(
      CreateHardLinkW(nativePath(path(u"link.inc")), nativePath(path(u"gear.inc")), nullptr));
  std::error_code error;
  // Both names lead to one file index on one volume, though neither path can be turned into the
  // other as text.
  EXPECT_TRUE(realFileSystem().isSameFile(path(u"gear.inc"), path(u"link.inc"), error));
}

TEST_F(Win32FileSystemTest, SameFileAlsoWhileHeldOpen) {
  put(u"held.inc", "x");
  HANDLE other = holdOpen(u"held.inc");
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  std::error_code error;
  // fileIdentity asks for no access, so the share mode 0 of the other handle does not refuse it;
  // asking to read would end in a sharing violation.
  EXPECT_TRUE(realFileSystem().isSameFile(path(u"held.inc"), path(u"HELD.inc"), error));
  CloseHandle(other);
}

}  // namespace
}  // namespace ostrafel
