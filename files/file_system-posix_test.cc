#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files/file_errors.h"
#include "files/file_system.h"
#include "testing/doubles/file_system_contract.h"
#include "text/native_text.h"
#include "textio/text_line_reader.h"
#include "textio/text_line_writer.h"

namespace ostrafel {
namespace {

class PosixHarness : public FileSystemHarness {
 public:
  PosixHarness() {
    char pattern[] = "/tmp/ostrafel-contract-XXXXXX";
    if (::mkdtemp(pattern)) dir_ = pattern;
  }
  ~PosixHarness() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  FileSystem& fileSystem() override { return realFileSystem(); }
  std::u16string path(const std::string& name) override { return fromNative(full(name)); }
  void put(const std::string& name, const std::string& bytes) override {
    std::ofstream(full(name), std::ios::binary) << bytes;
  }
  std::optional<std::string> get(const std::string& name) override {
    struct stat st;
    if (::stat(full(name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::ifstream in(full(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void makeFolder(const std::string& name) override { ::mkdir(full(name).c_str(), 0755); }
  std::vector<std::string> entries() override {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir_.c_str());
    while (dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
  }
  void makeReadOnly(const std::string& name) override { ::chmod(full(name).c_str(), 0444); }
  bool cut(const std::string& name, std::size_t size) override {
    return ::truncate(full(name).c_str(), static_cast<off_t>(size)) == 0;
  }
  // The modification time is set back until the status-change time, which
  // the system takes from a clock that moves on only at each tick, is later
  // than before the write.
  bool rewriteKeepingTime(const std::string& name) override {
    const std::string file = full(name);
    struct stat before;
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 || ::fstat(fd, &before) != 0) return false;
    char first = 0;
    bool done = ::pread(fd, &first, 1, 0) == 1;
    first = static_cast<char>(~first);
    done = done && ::pwrite(fd, &first, 1, 0) == 1;
    const timespec times[2] = {before.st_atim, before.st_mtim};
    bool later = false;
    for (int attempt = 0; done && !later && attempt < 1000; ++attempt) {
      if (attempt > 0) {
        const timespec pause{0, 1000 * 1000};
        ::nanosleep(&pause, nullptr);
      }
      struct stat after;
      done = ::futimens(fd, times) == 0 && ::fstat(fd, &after) == 0;
      later = done && (after.st_ctim.tv_sec != before.st_ctim.tv_sec ||
                       after.st_ctim.tv_nsec != before.st_ctim.tv_nsec);
    }
    ::close(fd);
    return later;
  }

 private:
  std::string full(const std::string& name) const { return dir_ + "/" + name; }
  std::string dir_;
};

INSTANTIATE_TEST_SUITE_P(Posix, FileSystemContractTest,
                         testing::Values(FileSystemUnderTest{
                             "Real", [] { return std::make_unique<PosixHarness>(); }, true}),
                         fileSystemName);

class PosixFileSystemTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ostrafel-fs-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  std::u16string wide(const std::string& name) const { return fromNative(path(name)); }
  void put(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::string get(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir_.c_str());
    while (dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
    return names;
  }

  std::string dir_;
};

TEST_F(PosixFileSystemTest, WritesAndReadsRealFiles) {
  FileSystem& fs = realFileSystem();
  put("scene.inc", "an earlier, longer include file\r\n");
  TextLineWriter writer = TextLineWriter::createForWriting(fs, wide("scene.inc"));
  ASSERT_TRUE(writer.isOpen());
  writer.writeLine(u"abc");
  writer.writeLine(u"\r");
  EXPECT_EQ(get("scene.inc"), "an earlier, longer include file\r\n");
  EXPECT_TRUE(writer.close());
  EXPECT_EQ(get("scene.inc"), "abc\r\n\r\r\n");
  EXPECT_EQ(entries(), std::vector<std::string>{"scene.inc"});

  TextLineReader reader = TextLineReader::openForReading(fs, wide("scene.inc"));
  ASSERT_TRUE(reader.isOpen());
  EXPECT_EQ(reader.readLine(), u"abc");
  EXPECT_EQ(reader.readLine(), u"");  // a lone CR, then
  EXPECT_EQ(reader.readLine(), u"");  // CR LF
  EXPECT_TRUE(reader.atEnd());
}

// A file written while it is open: the reads end at its size at opening,
// whatever was appended, and changeSinceOpening tells the change, by its
// size or by its times; an unchanged file tells none.
TEST_F(PosixFileSystemTest, AFileWrittenWhileOpenTellsItChanged) {
  struct Case {
    const char* what;
    const char* appended;
    bool touched;  // its modification time set, as a write in place sets it
    bool changed;
  };
  const Case cases[] = {
      {"unchanged", "", false, false},
      {"appended to", "more lines\n", false, true},
      {"written in place", "", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put("in.x3d", "0123456789");
    std::error_code error;
    auto file = realFileSystem().openForReading(wide("in.x3d"), error);
    ASSERT_NE(file, nullptr) << error.message();
    std::ofstream(path("in.x3d"), std::ios::binary | std::ios::app) << c.appended;
    if (c.touched) {
      const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 5}};
      ASSERT_EQ(::utimensat(AT_FDCWD, path("in.x3d").c_str(), times, 0), 0);
    }
    char buffer[64];
    EXPECT_EQ(file->read(buffer, sizeof buffer, error), 10u);
    EXPECT_EQ(file->read(buffer, sizeof buffer, error), 0u);
    EXPECT_EQ(file->readAt(5, buffer, sizeof buffer, error), 5u);
    EXPECT_EQ(file->readAt(10, buffer, sizeof buffer, error), 0u);
    EXPECT_FALSE(error) << error.message();
    EXPECT_EQ(file->changeSinceOpening(),
              c.changed ? make_error_code(FileError::changed) : std::error_code());
  }
}

// A file that holds more than its size says, as the files of /proc do
// (they all say 0): the reads end at that size, and the bytes past it tell
// that what was read is not the file.
TEST_F(PosixFileSystemTest, BytesPastTheSizeAtOpeningAreAChange) {
  std::error_code error;
  auto file = realFileSystem().openForReading(u"/proc/self/status", error);
  ASSERT_NE(file, nullptr) << error.message();
  EXPECT_EQ(file->sizeHint(), std::optional<std::uint64_t>(0));
  char buffer[64];
  EXPECT_EQ(file->read(buffer, sizeof buffer, error), 0u);
  EXPECT_FALSE(error) << error.message();
  EXPECT_EQ(file->changeSinceOpening(), make_error_code(FileError::changed));
}

TEST_F(PosixFileSystemTest, NewFileGetsTheUsualMode) {
  const mode_t old = ::umask(022);
  TextLineWriter writer = TextLineWriter::createForWriting(realFileSystem(), wide("m.inc"));
  EXPECT_TRUE(writer.close());
  ::umask(old);
  struct stat st;
  ASSERT_EQ(::stat(path("m.inc").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// The new file takes the earlier one's mode, whatever the umask, as sed -i
// and editors keep it; a file that had no predecessor gets the umask's.
TEST_F(PosixFileSystemTest, ReplacementKeepsTheEarlierMode) {
  const mode_t old = ::umask(077);
  for (const mode_t mode : {0640, 0664, 0755, 0600, 0604}) {
    SCOPED_TRACE(mode);
    put("kept.inc", "earlier");
    ASSERT_EQ(::chmod(path("kept.inc").c_str(), mode), 0);
    TextLineWriter writer = TextLineWriter::createForWriting(realFileSystem(), wide("kept.inc"));
    writer.writeLine(u"new");
    EXPECT_TRUE(writer.close());
    struct stat st;
    ASSERT_EQ(::stat(path("kept.inc").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(get("kept.inc"), "new\r\n");
  }
  TextLineWriter writer = TextLineWriter::createForWriting(realFileSystem(), wide("fresh.inc"));
  EXPECT_TRUE(writer.close());
  ::umask(old);
  struct stat st;
  ASSERT_EQ(::stat(path("fresh.inc").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A file that nobody may write is not replaced, even by root, who could.
TEST_F(PosixFileSystemTest, WriteProtectedIsRefusedEvenForRoot) {
  put("locked.inc", "locked");
  ASSERT_EQ(::chmod(path("locked.inc").c_str(), 0444), 0);
  std::error_code error;
  EXPECT_EQ(realFileSystem().createReplacement(wide("locked.inc"), error), nullptr);
  EXPECT_EQ(error, FileError::readOnly);
  // Through a symbolic link the file it leads to counts.
  ASSERT_EQ(::symlink("locked.inc", path("link.inc").c_str()), 0);
  error.clear();
  EXPECT_EQ(realFileSystem().createReplacement(wide("link.inc"), error), nullptr);
  EXPECT_EQ(error, FileError::readOnly);
  EXPECT_EQ(get("locked.inc"), "locked");
}

TEST_F(PosixFileSystemTest, FoldersAndMissingFilesDoNotOpenAndSayWhy) {
  FileSystem& fs = realFileSystem();
  std::error_code error;
  EXPECT_EQ(fs.openForReading(wide("missing.x3d"), error), nullptr);
  EXPECT_EQ(error, std::errc::no_such_file_or_directory);
  ::mkdir(path("folder.x3d").c_str(), 0755);
  error.clear();
  EXPECT_EQ(fs.openForReading(wide("folder.x3d"), error), nullptr);
  EXPECT_EQ(error, std::errc::is_a_directory);
}

// A FIFO would block the open until some writer came, and a device such as
// /dev/zero would never end: only regular files are read.
TEST_F(PosixFileSystemTest, OnlyRegularFilesOpen) {
  FileSystem& fs = realFileSystem();
  ASSERT_EQ(::mkfifo(path("fifo.x3d").c_str(), 0644), 0);
  // With a writer present the open could not block even if it tried.
  const int writer = ::open(path("fifo.x3d").c_str(), O_RDWR | O_NONBLOCK);
  std::error_code error;
  EXPECT_EQ(fs.openForReading(wide("fifo.x3d"), error), nullptr);
  EXPECT_EQ(error, FileError::notRegularFile);
  ::close(writer);
  error.clear();
  EXPECT_EQ(fs.openForReading(u"/dev/zero", error), nullptr);
  EXPECT_EQ(error, FileError::notRegularFile);
  EXPECT_EQ(errorText(error), u"not a regular file");
  put("plain.x3d", "A\n");
  error.clear();
  auto file = fs.openForReading(wide("plain.x3d"), error);
  ASSERT_NE(file, nullptr);
  char buffer[8];
  EXPECT_EQ(file->read(buffer, sizeof buffer, error), 2u);
  EXPECT_EQ(file->read(buffer, sizeof buffer, error), 0u);
  EXPECT_FALSE(error);
}

TEST_F(PosixFileSystemTest, FailedReplacementLeavesTheFolderAsItWas) {
  // The output name is taken by a folder: refused at once, before anything
  // is written.
  ::mkdir(path("taken.inc").c_str(), 0755);
  std::error_code error;
  EXPECT_EQ(realFileSystem().createReplacement(wide("taken.inc"), error), nullptr);
  EXPECT_EQ(error, std::errc::is_a_directory);
  // A folder that takes the name while the file is written: the rename
  // fails, the folder stays and the new file is removed.
  TextLineWriter writer = TextLineWriter::createForWriting(realFileSystem(), wide("later.inc"));
  ASSERT_TRUE(writer.isOpen());
  writer.writeLine(u"x");
  ::mkdir(path("later.inc").c_str(), 0755);
  EXPECT_FALSE(writer.close());
  EXPECT_EQ(writer.error(), std::errc::is_a_directory);
  std::vector<std::string> names = entries();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"later.inc", "taken.inc"}));
  struct stat st;
  ASSERT_EQ(::stat(path("later.inc").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(PosixFileSystemTest, AbandonedWriterRemovesItsFile) {
  put("keep.inc", "keep");
  {
    TextLineWriter writer = TextLineWriter::createForWriting(realFileSystem(), wide("keep.inc"));
    writer.writeLine(u"lost");
  }
  EXPECT_EQ(entries(), std::vector<std::string>{"keep.inc"});
  EXPECT_EQ(get("keep.inc"), "keep");
}

// The pages of `name` in the page cache, and of all its pages.
struct Residency {
  std::size_t resident = 0;
  std::size_t pages = 0;
};
Residency residencyOf(const std::string& file) {
  Residency r;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size == 0) return r;
  const auto size = static_cast<std::size_t>(st.st_size);
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  ::close(fd);
  if (map == MAP_FAILED) return r;
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> in((size + page - 1) / page);
  if (::mincore(map, size, in.data()) == 0) {
    r.pages = in.size();
    r.resident = static_cast<std::size_t>(std::count_if(in.begin(), in.end(), [](unsigned char c) { return c & 1; }));
  }
  ::munmap(map, size);
  return r;
}

// The replacement lets the system drop the earlier file's cached pages
// before it is written, so that its own take their memory; the earlier file
// stays whole until the commit.
TEST_F(PosixFileSystemTest, ReplacementLetsTheEarlierFilesCachedPagesGo) {
  struct statfs folder;
  ASSERT_EQ(::statfs(dir_.c_str(), &folder), 0);
  if (folder.f_type == TMPFS_MAGIC || folder.f_type == RAMFS_MAGIC) {
    GTEST_SKIP() << dir_ << " is in memory: its files' pages are the files themselves";
  }
  const std::string earlier(1 << 20, 'e');
  put("cached.inc", earlier);
  const int fd = ::open(path("cached.inc").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::fsync(fd), 0);  // clean pages, which the system may drop
  ::close(fd);
  ASSERT_EQ(get("cached.inc"), earlier);
  ASSERT_GT(residencyOf(path("cached.inc")).resident, 0u);
  {
    TextLineWriter writer = TextLineWriter::createForWriting(realFileSystem(), wide("cached.inc"));
    ASSERT_TRUE(writer.isOpen());
    const Residency after = residencyOf(path("cached.inc"));
    EXPECT_EQ(after.pages, earlier.size() / static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)));
    // The advice is not a promise: pages still in a processor's batch of
    // newly cached ones may stay (a few did under Valgrind). Without it,
    // all of them stay.
    EXPECT_LT(after.resident, after.pages / 2);
    writer.writeLine(u"abandoned");
  }
  EXPECT_EQ(get("cached.inc"), earlier);
}

TEST_F(PosixFileSystemTest, CreateFailsInAMissingFolderAndSaysWhy) {
  std::error_code error;
  EXPECT_EQ(realFileSystem().createReplacement(wide("no/such/folder/a.inc"), error), nullptr);
  EXPECT_EQ(error, std::errc::no_such_file_or_directory);
}

TEST_F(PosixFileSystemTest, VeryLongNamesStillGetANewFile) {
  const std::string name = std::string(250, 'n') + ".inc";
  TextLineWriter writer = TextLineWriter::createForWriting(realFileSystem(), wide(name));
  ASSERT_TRUE(writer.isOpen());
  writer.writeLine(u"x");
  EXPECT_TRUE(writer.close());
  EXPECT_EQ(get(name), "x\r\n");
}

TEST_F(PosixFileSystemTest, SameFileByIdentityNotSpelling) {
  FileSystem& fs = realFileSystem();
  put("a.inc", "a");
  put("b.inc", "b");
  ::mkdir(path("sub").c_str(), 0755);
  ::link(path("a.inc").c_str(), path("hard.inc").c_str());
  ::symlink(path("a.inc").c_str(), path("soft.inc").c_str());
  std::error_code error;
  EXPECT_TRUE(fs.isSameFile(wide("a.inc"), wide("a.inc"), error));
  EXPECT_TRUE(fs.isSameFile(wide("a.inc"), wide("sub/../a.inc"), error));
  EXPECT_TRUE(fs.isSameFile(wide("a.inc"), wide("hard.inc"), error));
  EXPECT_TRUE(fs.isSameFile(wide("soft.inc"), wide("a.inc"), error));
  EXPECT_FALSE(fs.isSameFile(wide("a.inc"), wide("b.inc"), error));
  EXPECT_FALSE(fs.isSameFile(wide("a.inc"), wide("missing.inc"), error));
  EXPECT_FALSE(fs.isSameFile(wide("a.inc"), wide("a.inc/missing.inc"), error));
  EXPECT_FALSE(error) << error.message();
  // A path whose file cannot be looked at says why: a link that leads to
  // itself.
  ::symlink(path("loop.inc").c_str(), path("loop.inc").c_str());
  EXPECT_FALSE(fs.isSameFile(wide("a.inc"), wide("loop.inc"), error));
  EXPECT_EQ(error, std::errc::too_many_symbolic_link_levels) << error.message();
}

}  // namespace
}  // namespace ostrafel
