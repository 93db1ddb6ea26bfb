// A file system held in memory, with faults to order, for tests.
#ifndef OSTRAFEL_TEXTIO_MEMORY_FILE_SYSTEM_H_
#define OSTRAFEL_TEXTIO_MEMORY_FILE_SYSTEM_H_

#include <cstddef>
#include <map>
#include <set>
#include <string>

#include "textio/file_system.h"

namespace ostrafel {

class MemoryFileSystem : public FileSystem {
 public:
  // The files, by path, with their bytes.
  std::map<std::u16string, std::string> files;
  // Paths whose open for reading fails although they may exist.
  std::set<std::u16string> unreadable;
  // Pairs of paths that name the same file (in either order).
  std::set<std::pair<std::u16string, std::u16string>> samePaths;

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

  // How many output files are started and not yet committed or abandoned.
  int openOutputs = 0;
  // How many reads the files have served.
  int reads = 0;

  std::unique_ptr<InputFile> openForReading(const std::u16string& path,
                                            std::error_code& error) override;
  std::unique_ptr<OutputFile> createReplacement(const std::u16string& path,
                                                std::error_code& error) override;
  bool isSameFile(const std::u16string& a, const std::u16string& b) override;
};

}  // namespace ostrafel

#endif  // OSTRAFEL_TEXTIO_MEMORY_FILE_SYSTEM_H_
