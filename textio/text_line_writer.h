// Writes lines of wide text to a new 8-bit text file, each ended by CR LF,
// with no byte-order mark. The file replaces the one at its path only when
// everything was written and closed, so a failed run loses nothing.
#ifndef OSTRAFEL_TEXTIO_TEXT_LINE_WRITER_H_
#define OSTRAFEL_TEXTIO_TEXT_LINE_WRITER_H_

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "textio/file_system.h"

namespace ostrafel {

// The size of the writer's buffer and so of its writes: large enough that
// the system calls cost little beside the copying of the bytes.
inline constexpr std::size_t writeBlockSize = 1024 * 1024;

class TextLineWriter {
 public:
  TextLineWriter() = default;  // not open
  TextLineWriter(TextLineWriter&&) noexcept = default;
  TextLineWriter& operator=(TextLineWriter&&) noexcept = default;
  ~TextLineWriter() = default;  // an unclosed writer leaves `path` as it was

  static TextLineWriter createForWriting(FileSystem& fileSystem, const std::u16string& path);

  bool isOpen() const { return file_ != nullptr; }
  // Why the file could not be created, or the first write, the close or the
  // replacement failed; empty while everything succeeded.
  const std::error_code& error() const { return error_; }

  // Appends the text in the ANSI code page, then CR LF. Does nothing on a
  // writer that is not open.
  void writeLine(std::u16string_view text);

  // Appends the pieces, bytes already in the ANSI code page, one after the
  // other, then CR LF: the same bytes as writeLine of their decoded text,
  // without the wide text in between.
  void writeLineBytes(std::initializer_list<std::string_view> pieces);

  // Writes out what the buffer holds, closes the file and puts it in place.
  // True only when the writer was open and every write, the close and the
  // replacement succeeded; otherwise the earlier file is unchanged.
  bool close();

 private:
  explicit TextLineWriter(std::unique_ptr<OutputFile> file);
  explicit TextLineWriter(std::error_code createError) : error_(createError) {}
  void append(const char* data, std::size_t size);
  void flush();

  std::unique_ptr<OutputFile> file_;
  std::unique_ptr<char[]> buffer_;
  std::size_t held_ = 0;
  std::error_code error_;
  std::string encoded_;  // reused for each wide line's bytes
};

}  // namespace ostrafel

#endif  // OSTRAFEL_TEXTIO_TEXT_LINE_WRITER_H_
