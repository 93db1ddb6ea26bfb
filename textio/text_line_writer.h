// Writes lines of wide text to a new 8-bit text file, each ended by CR LF,
// with no byte-order mark. The file replaces the one at its path only when
// everything was written and closed, so a failed run loses nothing.
#ifndef OSTRAFEL_TEXTIO_TEXT_LINE_WRITER_H_
#define OSTRAFEL_TEXTIO_TEXT_LINE_WRITER_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "textio/file_system.h"

namespace ostrafel {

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
  std::string encoded_;  // reused for each line's bytes
};

}  // namespace ostrafel

#endif  // OSTRAFEL_TEXTIO_TEXT_LINE_WRITER_H_
