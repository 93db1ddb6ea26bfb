// The file functions that the text files need, behind an interface so that
// tests can put an in-memory or failing file system in place of the real one.
// Every call that can fail says why through a std::error_code: the system's
// own error (errno on POSIX, GetLastError on Windows) where there is one.
#ifndef OSTRAFEL_FILES_FILE_SYSTEM_H_
#define OSTRAFEL_FILES_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "files/path_style.h"

namespace ostrafel {

// A file open for reading.
class InputFile {
 public:
  virtual ~InputFile() = default;
  // Reads up to `size` bytes into `buffer` and gives how many came; 0 only
  // at the end of the file or on a read error, which sets `error`. A file
  // that ends before the size it had when it was opened has shrunk while it
  // was read: that is a read error too (FileError::shrank). A file of the
  // real file systems ends at that size, whatever was appended since.
  // `error` is left alone on success.
  virtual std::size_t read(char* buffer, std::size_t size, std::error_code& error) = 0;
  // How many bytes the file held when it was opened, where that is known:
  // a reader may fit its buffer to it. The reads may still bring more (a
  // file that grew, the text of a compressed file) or fewer.
  virtual std::optional<std::uint64_t> sizeHint() const { return std::nullopt; }
  // FileError::changed when the file was written after it was opened, so
  // that its bytes read may mix old and new ones: its size, modification
  // time or status-change time is no longer what it was at opening (a
  // rewrite that puts the modification time back, as `touch -r` does,
  // still changes the status-change time), or bytes lie past the size at
  // opening (a file system that reported less than the file holds). The
  // cause when that cannot be told; empty for a file unchanged, or one that
  // cannot tell.
  virtual std::error_code changeSinceOpening() const { return {}; }
  // Starts the reads again at the first byte, as after opening, for a
  // second reading of the same open file; what it held at opening still
  // counts for changeSinceOpening. The cause where the file cannot.
  virtual std::error_code rewind() { return std::make_error_code(std::errc::operation_not_supported); }
  // Whether readAt works: a file whose bytes lie at offsets (not a
  // compressed file's text).
  virtual bool readsAtOffsets() const { return false; }
  // Reads up to `size` bytes from `offset` on into `buffer`, leaving where
  // read goes on alone, and gives how many came; 0 only at the end of the
  // file or on a read error, as for read (an end before the size at opening
  // is FileError::shrank). Several threads may call it at once.
  virtual std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t size,
                             std::error_code& error) const {
    (void)offset, (void)buffer, (void)size;
    error = std::make_error_code(std::errc::operation_not_supported);
    return 0;
  }
};

// The system copies a read out of its cache about twice as fast (on Linux,
// 195 MB in 0.030 s against 0.060 s, and 0.1 s at an offset of 8) where the
// bytes land at the same offset in a 64-byte cache line as they lie in the
// file.
inline constexpr std::size_t kReadAlignment = 64;

// How many bytes past `at` a read from file offset `offset` lands best.
inline std::size_t readAlignmentGap(std::uint64_t offset, const char* at) {
  return static_cast<std::size_t>((offset - reinterpret_cast<std::uintptr_t>(at)) % kReadAlignment);
}

// A new file that takes the place of a path only when it is complete. Until
// `commit` succeeds the file at that path, if any, is untouched; an output
// file destroyed without a successful commit leaves nothing behind.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  // Appends all `size` bytes; the cause when they could not all be written.
  virtual std::error_code write(const char* data, std::size_t size) = 0;
  // Makes the bytes durable, closes the file and puts it at its path,
  // replacing what was there; the new file takes the earlier one's
  // permissions (and owner and group, where the system permits). On any
  // failure the path is as it was before, the new file is gone, and the
  // cause comes back; the one exception is a folder that could not be made
  // durable after the new file took its place.
  virtual std::error_code commit() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens an existing regular file for reading; null, with `error` set, when
  // it cannot be opened (missing, refused, a folder, held by another
  // process).
  virtual std::unique_ptr<InputFile> openForReading(const std::u16string& path,
                                                    std::error_code& error) = 0;
  // Starts a new file beside `path` that replaces it on commit; null, with
  // `error` set, when it cannot be created: the folder is missing or
  // refuses, or the file at `path` is write-protected (FileError::readOnly).
  virtual std::unique_ptr<OutputFile> createReplacement(const std::u16string& path,
                                                        std::error_code& error) = 0;
  // True when both paths exist and name one and the same file, however they
  // are spelt. A path that names nothing is no file; where what a path
  // names cannot be told (no permission to look, an I/O error), `error`
  // gives the cause, and the answer is false.
  virtual bool isSameFile(const std::u16string& a, const std::u16string& b,
                          std::error_code& error) = 0;
  // Which characters separate the folders of this file system's paths.
  virtual PathStyle pathStyle() const = 0;
};

// The platform's own file system.
FileSystem& realFileSystem();

}  // namespace ostrafel

#endif  // OSTRAFEL_FILES_FILE_SYSTEM_H_
