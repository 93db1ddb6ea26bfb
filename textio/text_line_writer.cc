#include "textio/text_line_writer.h"

#include <cstring>

#include "textio/code_page.h"
#include "textio/text_line_reader.h"

namespace ostrafel {

TextLineWriter::TextLineWriter(std::unique_ptr<OutputFile> file)
    : file_(std::move(file)), buffer_(new char[writeBlockSize]) {}

TextLineWriter TextLineWriter::createForWriting(FileSystem& fileSystem, const std::u16string& path) {
  std::error_code error;
  auto file = fileSystem.createReplacement(path, error);
  if (!file) return TextLineWriter(error);
  return TextLineWriter(std::move(file));
}

void TextLineWriter::flush() {
  if (held_ == 0) return;
  if (const std::error_code e = file_->write(buffer_.get(), held_); e && !error_) error_ = e;
  held_ = 0;
}

// Gathers a piece in the buffer; a piece that does not fit into the free room
// sends the buffer first, and one of a whole buffer or more goes directly.
void TextLineWriter::append(const char* data, std::size_t size) {
  if (size <= writeBlockSize - held_) {
    std::memcpy(buffer_.get() + held_, data, size);
    held_ += size;
    return;
  }
  flush();
  if (size >= writeBlockSize) {
    if (const std::error_code e = file_->write(data, size); e && !error_) error_ = e;
    return;
  }
  std::memcpy(buffer_.get() + held_, data, size);
  held_ += size;
}

void TextLineWriter::writeLine(std::u16string_view text) {
  if (!file_) return;
  if (!text.empty()) {
    encoded_.clear();
    encodeAnsi(text, encoded_);
    append(encoded_.data(), encoded_.size());
  }
  append("\r\n", 2);
}

// A line that does not fit into the buffer's free room, piece by piece.
void TextLineWriter::writeLongLineBytes(std::initializer_list<std::string_view> pieces) {
  for (std::string_view piece : pieces) append(piece.data(), piece.size());
  append("\r\n", 2);
}

bool TextLineWriter::close() {
  if (!file_) return false;
  flush();
  if (!error_) error_ = file_->commit();
  file_.reset();  // an uncommitted file removes itself
  buffer_.reset();
  return !error_;
}

}  // namespace ostrafel
