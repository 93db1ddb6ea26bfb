// Writes lines of wide text to a new 8-bit text file, each ended by CR LF,
// with no byte-order mark. The file replaces the one at its path only when
// everything was written and closed, so a failed run loses nothing. A writer
// made in memory gathers the same bytes for a file writer to take over, so
// that lines can be put together on other threads.
#ifndef OSTRAFEL_TEXTIO_TEXT_LINE_WRITER_H_
#define OSTRAFEL_TEXTIO_TEXT_LINE_WRITER_H_

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "files/file_system.h"

namespace ostrafel {

// Copies `n` bytes; the short pieces that most lines are made of without a
// call, by fixed-size copies that may overlap.
inline void copyPiece(char* to, const char* from, std::size_t n) {
  if (n >= 8 && n <= 16) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n > 0 && n < 4) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  } else if (n > 16) {
    std::memcpy(to, from, n);
  }
}

// The size of the writer's buffer and so of its writes: large enough that
// the system calls cost little beside the copying of the bytes, and no
// larger, as the system keeps whole blocks written at a multiple of their
// size in pages of the block's size, which a virtual machine that lacks
// freed memory of that size must get from its host, at a cost (on B, two
// processors, after an include written in other blocks: 1 MiB blocks took
// 3.1 times the dd copy, 256 KiB 1.9). The buffer starts small and grows to
// this size before the first write, so that a small include costs little.
inline constexpr std::size_t kWriteBlockSize = 256 * 1024;
inline constexpr std::size_t kFirstWriteBufferSize = 16 * 1024;

class TextLineWriter {
 public:
  TextLineWriter() = default;  // not open
  TextLineWriter(TextLineWriter&&) noexcept = default;
  TextLineWriter& operator=(TextLineWriter&&) noexcept = default;
  ~TextLineWriter() = default;  // an unclosed writer leaves `path` as it was

  static TextLineWriter createForWriting(FileSystem& fileSystem, const std::u16string& path);
  // A writer whose lines stay in memory, as many as are written, for
  // heldLines() to give; it is open until closed.
  static TextLineWriter inMemory();

  bool isOpen() const { return buffer_ != nullptr; }
  // Why the file could not be created, or the first write, the close or the
  // replacement failed; empty while everything succeeded.
  const std::error_code& error() const { return error_; }

  // Appends the text in the ANSI code page, then CR LF. Does nothing on a
  // writer that is not open.
  void writeLine(std::u16string_view text);

  // Appends the pieces, bytes already in the ANSI code page, one after the
  // other, then CR LF: the same bytes as writeLine of their decoded text,
  // without the wide text in between.
  void writeLineBytes(std::initializer_list<std::string_view> pieces) {
    if (!buffer_) return;
    std::size_t size = 2;
    for (std::string_view piece : pieces) size += piece.size();
    if (size > capacity_ - held_) return writeLongLineBytes(pieces);
    // The whole line fits into the free room: copied without further tests.
    char* out = buffer_.get() + held_;
    for (std::string_view piece : pieces) {
      copyPiece(out, piece.data(), piece.size());
      out += piece.size();
    }
    out[0] = '\r';
    out[1] = '\n';
    held_ += size;
  }

  // Room in the buffer for a line of `size` bytes and its CR LF, for the
  // caller to put the line's bytes into and then call lineFilled(size), so
  // that a line put together from pieces is copied once; null when the
  // buffer has not that much room left, or the writer is not open: the line
  // then goes through writeLineBytes.
  char* roomForLine(std::size_t size) {
    return buffer_ && size + 2 <= capacity_ - held_ ? buffer_.get() + held_ : nullptr;
  }
  void lineFilled(std::size_t size) {
    char* end = buffer_.get() + held_ + size;
    end[0] = '\r';
    end[1] = '\n';
    held_ += size + 2;
  }

  // Appends bytes that are whole lines already, each ended by CR LF, such as
  // another writer's heldLines(). Does nothing on a writer that is not open.
  void writeLines(std::string_view lines);

  // The bytes of every line written to a writer in memory; empty for one
  // that writes a file.
  std::string_view heldLines() const {
    return file_ || !buffer_ ? std::string_view() : std::string_view(buffer_.get(), held_);
  }
  // Empties a writer in memory, which keeps its buffer for the lines to
  // come; a writer of a file is left as it is.
  void clearHeldLines() {
    if (!file_) held_ = 0;
  }

  // Writes out what the buffer holds, closes the file and puts it in place.
  // True only when the writer was open and every write, the close and the
  // replacement succeeded; otherwise the earlier file is unchanged. A writer
  // in memory lets its lines go and gives true.
  bool close();

 private:
  explicit TextLineWriter(std::unique_ptr<OutputFile> file);
  explicit TextLineWriter(std::error_code createError) : error_(createError) {}
  void writeLongLineBytes(std::initializer_list<std::string_view> pieces);
  void append(const char* data, std::size_t size);
  void flush();
  void grow(std::size_t needed);

  std::unique_ptr<OutputFile> file_;  // none for a writer in memory
  std::unique_ptr<char[]> buffer_;     // none while not open
  std::size_t capacity_ = 0;  // of the buffer
  std::size_t held_ = 0;
  std::error_code error_;
  std::string encoded_;  // reused for each wide line's bytes
};

}  // namespace ostrafel

#endif  // OSTRAFEL_TEXTIO_TEXT_LINE_WRITER_H_
