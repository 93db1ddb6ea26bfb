// The contract that every FileSystem keeps, as one suite of tests that each
// platform's test program runs against its own file system (memory, POSIX,
// Win32) through a harness that can look at the files behind its back.
#ifndef OSTRAFEL_TESTING_DOUBLES_FILE_SYSTEM_CONTRACT_H_
#define OSTRAFEL_TESTING_DOUBLES_FILE_SYSTEM_CONTRACT_H_

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "files/file_system.h"

namespace ostrafel {

// One fresh, empty test folder on the file system under test. Names are
// relative to that folder, with "/" between folders.
class FileSystemHarness {
 public:
  virtual ~FileSystemHarness() = default;
  virtual FileSystem& fileSystem() = 0;
  // The path by which the file system knows `name`.
  virtual std::u16string path(const std::string& name) = 0;
  virtual void put(const std::string& name, const std::string& bytes) = 0;
  // The bytes of `name`; nothing when it is missing or no file.
  virtual std::optional<std::string> get(const std::string& name) = 0;
  virtual void makeFolder(const std::string& name) = 0;
  // What the test folder holds, sorted: files, folders, and any new file
  // left behind.
  virtual std::vector<std::string> entries() = 0;
  // Makes `name` write-protected, as its owner would.
  virtual void makeReadOnly(const std::string& name) = 0;
  // Cuts `name` to `size` bytes as another program would while it is open
  // for reading; false where the platform does not let it (an open file
  // shared with no one).
  virtual bool cut(const std::string& name, std::size_t size) = 0;
  // Writes the first byte of `name` anew in place while it is open for
  // reading, then puts its modification time back, as `touch -r` after an
  // edit does: its size and modification time are as they were, its
  // status-change time is later. Where the platform lets no one write an
  // open file shared with no one, only its times are set to what they
  // were, which changes its status all the same. False where neither can
  // be done.
  virtual bool rewriteKeepingTime(const std::string& name) = 0;
};

struct FileSystemUnderTest {
  const char* name;
  std::function<std::unique_ptr<FileSystemHarness>()> make;
  // Whether its files read at offsets (InputFile::readsAtOffsets): the
  // tests of readAt run only where this holds, and check that it does.
  bool readsAtOffsets;
};

// GoogleTest names a failing case's file system by this, not by its bytes.
inline void PrintTo(const FileSystemUnderTest& system, std::ostream* out) { *out << system.name; }

class FileSystemContractTest : public testing::TestWithParam<FileSystemUnderTest> {
 protected:
  void SetUp() override { harness = GetParam().make(); }
  FileSystem& fs() { return harness->fileSystem(); }
  std::unique_ptr<FileSystemHarness> harness;
};

// For INSTANTIATE_TEST_SUITE_P: the test's name after the file system.
inline std::string fileSystemName(const testing::TestParamInfo<FileSystemUnderTest>& info) {
  return info.param.name;
}

}  // namespace ostrafel

#endif  // OSTRAFEL_TESTING_DOUBLES_FILE_SYSTEM_CONTRACT_H_
