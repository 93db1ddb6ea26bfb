/*
 * Runs the shared contract tests on MemoryFileSystem through a harness, once with POSIX and once
 * with Windows separators, then tests the double's own features. The harness maps each bare name
 * to a path in one test folder and changes the public maps directly, so a change also reaches a
 * file that is already open. The later tests build their own file system, set its fields and
 * compare what opens, reads and replacements give.
 */
#include "testing/doubles/memory_file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <set>

#include "files/file_errors.h"
#include "testing/doubles/file_system_contract.h"
#include "text/native_text.h"

namespace ostrafel {
namespace {

class MemoryHarness : public FileSystemHarness {
 public:
  explicit MemoryHarness(PathStyle style) {
    fs_.style = style;
    // Listed, so that the folder exists while it holds no file; otherwise folderOfExists would
    // refuse the first file created in it.
    fs_.folders.insert(u"/t");
  }
  FileSystem& fileSystem() override { return fs_; }
  // A forward slash separates under both path styles, so one form of path serves both.
  std::u16string path(const std::string& name) override { return u"/t/" + fromNative(name); }
  void put(const std::string& name, const std::string& bytes) override {
    fs_.files[path(name)] = bytes;
  }
  std::optional<std::string> get(const std::string& name) override {
    const auto it = fs_.files.find(path(name));
    if (it == fs_.files.end()) return std::nullopt;
    return it->second;
  }
  void makeFolder(const std::string& name) override { fs_.folders.insert(path(name)); }
  std::vector<std::string> entries() override {
    // The first part of each path within the test folder, once.
    std::set<std::string> names;
    const auto add = [&](const std::u16string& p) {
      // Skips the test folder itself; the prefix "/t/" is three characters long. From "/t/sub/a"
      // the next lines get "sub/a" and then "sub".
      if (p.size() <= 3) return;
      const std::string inside = toNative(p.substr(3));
      names.insert(inside.substr(0, inside.find('/')));
    };
    for (const auto& [p, bytes] : fs_.files) add(p);
    for (const auto& p : fs_.folders) add(p);
    return std::vector<std::string>(names.begin(), names.end());
  }
  void makeReadOnly(const std::string& name) override { fs_.readOnly.insert(path(name)); }
  bool cut(const std::string& name, std::size_t size) override {
    // Leaves the file's times alone, so only its size can tell an open file of the cut.
    fs_.files[path(name)].resize(size);
    return true;
  }
  bool rewriteKeepingTime(const std::string& name) override {
    std::string& bytes = fs_.files[path(name)];
    if (!bytes.empty()) bytes[0] = static_cast<char>(~bytes[0]);
    // The modification time stays as it was. changeSinceOpening compares both times, so this one
    // is enough to tell the rewrite, even of an empty file.
    ++fs_.times[path(name)].statusChanged;
    return true;
  }

 private:
  MemoryFileSystem fs_;
};

INSTANTIATE_TEST_SUITE_P(
    Memory, FileSystemContractTest,
    testing::Values(
        FileSystemUnderTest{"PosixStyle",
                            [] { return std::make_unique<MemoryHarness>(PathStyle::posix); },
                            true},
        FileSystemUnderTest{"WindowsStyle",
                            [] { return std::make_unique<MemoryHarness>(PathStyle::windows); },
                            true}),
    fileSystemName);

// The faults to order, which the real file systems give only under duress.
TEST(MemoryFileSystem, FaultsComeWhereOrdered) {
  MemoryFileSystem fs;
  fs.files[u"/m/a.x3d"] = std::string(100, 'a');
  char buffer[64];
  std::error_code error;

  // The second read starts at 64 and is cut to 70 - 64 = 6 bytes; the third starts at the limit
  // and fails.
  fs.readLimit = 70;
  auto file = fs.openForReading(u"/m/a.x3d", error);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->read(buffer, 64, error), 64u);
  EXPECT_EQ(file->read(buffer, 64, error), 6u);
  EXPECT_EQ(file->read(buffer, 64, error), 0u);
  EXPECT_EQ(error, std::errc::io_error);

  fs.readLimit = -1;
  // The first read ends at 64, within the 65; the second would end at 100 and throws before it
  // copies a byte.
  fs.outOfMemoryAt = 65;
  error.clear();
  file = fs.openForReading(u"/m/a.x3d", error);
  EXPECT_EQ(file->read(buffer, 64, error), 64u);
  EXPECT_THROW(file->read(buffer, 64, error), std::bad_alloc);
}

// A file that holds more than the size reported for it reads as far as
// that size, as any file reads to its size at opening, and tells the bytes
// past it as a change.
TEST(MemoryFileSystem, AFileThatHoldsMoreThanItsSizeSaidTellsAChange) {
  for (const std::size_t reported : {std::size_t{0}, std::size_t{60}, std::size_t{100}}) {
    SCOPED_TRACE(reported);
    MemoryFileSystem fs;
    fs.files[u"/m/a.x3d"] = std::string(100, 'a');
    // Set before the opening, because the file takes its size then and ends its reads there.
    fs.reportedSizes[u"/m/a.x3d"] = reported;
    std::error_code error;
    auto file = fs.openForReading(u"/m/a.x3d", error);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->sizeHint(), std::optional<std::uint64_t>(reported));
    char buffer[200];
    EXPECT_EQ(file->read(buffer, sizeof buffer, error), reported);
    // At the size taken at opening, a read of nothing is a plain end; short of it, the error would
    // be FileError::shrank.
    EXPECT_EQ(file->read(buffer, sizeof buffer, error), 0u);
    EXPECT_FALSE(error);
    EXPECT_EQ(file->changeSinceOpening(),
              reported < 100 ? make_error_code(FileError::changed) : std::error_code());
  }
}

TEST(MemoryFileSystem, FoldersExistWhenTheyHoldSomething) {
  MemoryFileSystem fs;
  fs.files[u"C:\\M\\a.x3d"] = "";
  std::error_code error;
  // Each output is dropped without a commit, so it adds no file that could make a folder exist for
  // the checks below.
  EXPECT_NE(fs.createReplacement(u"C:\\M\\a.inc", error), nullptr);
  EXPECT_NE(fs.createReplacement(u"C:/M/b.inc", error), nullptr);  // either separator
  EXPECT_NE(fs.createReplacement(u"top.inc", error), nullptr);    // the current folder
  EXPECT_NE(fs.createReplacement(u"C:\\top.inc", error), nullptr);  // a drive's root
  EXPECT_FALSE(error);
  EXPECT_EQ(fs.createReplacement(u"C:\\N\\a.inc", error), nullptr);
  EXPECT_EQ(error, std::errc::no_such_file_or_directory);
  error.clear();
  EXPECT_EQ(fs.openForReading(u"C:\\M", error), nullptr);
  EXPECT_EQ(error, std::errc::is_a_directory);
  // Under POSIX's rules a backslash is part of a name: no folder C:\M.
  fs.style = PathStyle::posix;
  error.clear();
  EXPECT_EQ(fs.openForReading(u"C:\\M", error), nullptr);
  EXPECT_EQ(error, std::errc::no_such_file_or_directory);
}

}  // namespace
}  // namespace ostrafel
