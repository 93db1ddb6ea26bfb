// A file system held in memory, with faults to order, for tests. It refuses
// what the real ones refuse: a file in a folder that does not exist, a
// folder opened as a file, a write-protected file replaced.
#ifndef OSTRAFEL_TESTING_DOUBLES_MEMORY_FILE_SYSTEM_H_
#define OSTRAFEL_TESTING_DOUBLES_MEMORY_FILE_SYSTEM_H_

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "files/file_system.h"

namespace ostrafel {

class MemoryFileSystem : public FileSystem {
 public:
  // The files, by path, with their bytes. A folder exists when it holds a
  // file, is listed in `folders`, or is the current folder (no folder part).
  std::map<std::u16string, std::string> files;
  // Folders that exist although they may hold no file.
  std::set<std::u16string> folders;
  // Paths whose open for reading fails although they may exist.
  std::set<std::u16string> unreadable;
  // Files that are write-protected: they are not replaced.
  std::set<std::u16string> readOnly;
  // Each file's modification and status-change times, as counts of the
  // changes made to it; a file not listed has both at 0.
  struct Times {
    long long modified = 0;
    long long statusChanged = 0;
    bool operator==(const Times&) const = default;
  };
  std::map<std::u16string, Times> times;
  // The size that the file system reports for a file, where that is less
  // than the bytes it holds, as some network file systems report while
  // another machine writes: its size at opening, where its reads end, as
  // they do at that size on the real file systems.
  std::map<std::u16string, std::size_t> reportedSizes;
  // Paths whose status cannot be looked at: isSameFile fails for them.
  std::set<std::u16string> unknowable;
  // Pairs of paths that name the same file (in either order).
  std::set<std::pair<std::u16string, std::u16string>> samePaths;
  // The separators of its paths: Windows' rules unless a test asks for
  // POSIX's.
  PathStyle style = PathStyle::windows;

  // Faults: creating fails; writes fail once this many bytes went through
  // (negative: never); the commit fails.
  bool failCreate = false;
  long long writeLimit = -1;
  bool failCommit = false;
  // Largest number of bytes one read brings (short reads).
  std::size_t readChunk = static_cast<std::size_t>(-1);
  // Reads fail with an I/O error once this many bytes of a file were read
  // (negative: never).
  long long readLimit = -1;
  // A read that reaches this many bytes of a file first writes the file
  // anew in place, the same size with another first byte, as another
  // program might; changeSinceOpening then tells it (negative: never). The
  // write moves the file's times on; with `changeKeepsModifiedTime` its
  // modification time is then put back, as `touch -r` does, and only its
  // status-change time tells.
  long long changeAt = -1;
  bool changeKeepsModifiedTime = false;
  // Once a read brought this many bytes of a file, the file is emptied in
  // place, as another program might cut it (negative: never).
  long long emptyAfter = -1;
  // What a file holds from its second open for reading on, as if another
  // program had put a new file in its place after the first open; none
  // while it is empty.
  std::optional<std::string> replacedAtReopen;
  // A read throws std::bad_alloc once this many bytes of a file were read
  // (negative: never), as if memory ran out for the data read.
  long long outOfMemoryAt = -1;

  // How many output files are started and not yet committed or abandoned.
  int openOutputs = 0;
  // Whether its files can be read at offsets (readAt), as real files can.
  bool readsAtOffsets = true;

  // How many times its files were opened for reading, and rewound.
  int opens = 0;
  int rewinds = 0;
  // How many reads the files have served, and how many bytes they brought.
  int reads = 0;
  long long bytesRead = 0;
  // Of those bytes, the ones that reads at offsets brought.
  long long bytesReadAtOffsets = 0;

  std::unique_ptr<InputFile> openForReading(const std::u16string& path,
                                            std::error_code& error) override;
  std::unique_ptr<OutputFile> createReplacement(const std::u16string& path,
                                                std::error_code& error) override;
  bool isSameFile(const std::u16string& a, const std::u16string& b,
                  std::error_code& error) override;
  PathStyle pathStyle() const override { return style; }

  // Whether `path` names a folder: listed, or holding a file.
  bool isFolder(const std::u16string& path) const;
  // Whether the folder that would hold `path` exists.
  bool folderOfExists(const std::u16string& path) const;
  // The size of the file at `path` as the file system reports it.
  std::size_t reportedSize(const std::u16string& path) const;
};

}  // namespace ostrafel

#endif  // OSTRAFEL_TESTING_DOUBLES_MEMORY_FILE_SYSTEM_H_
