#include "textio/text_line_writer.h"

#include <algorithm>
#include <cstring>

#include "textio/code_page.h"
#include "textio/text_line_reader.h"

namespace ostrafel {

TextLineWriter::TextLineWriter(std::unique_ptr<OutputFile> file)
    : file_(std::move(file)),
      buffer_(new char[firstWriteBufferSize]),
      capacity_(firstWriteBufferSize) {}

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

// Makes the buffer `needed` bytes large, or writeBlockSize when that is
// less; it never shrinks.
void TextLineWriter::grow(std::size_t needed) {
  if (needed > writeBlockSize) needed = writeBlockSize;
  if (needed <= capacity_) return;
  std::size_t capacity = capacity_;
  while (capacity < needed) capacity *= 4;
  if (capacity > writeBlockSize) capacity = writeBlockSize;
  std::unique_ptr<char[]> grown(new char[capacity]);
  std::memcpy(grown.get(), buffer_.get(), held_);
  buffer_ = std::move(grown);
  capacity_ = capacity;
}

// Gathers bytes in the buffer and sends it whenever it is full, so that
// every write but the last is a whole buffer; what remains of a piece of a
// whole buffer or more, when the buffer is empty, goes directly.
void TextLineWriter::append(const char* data, std::size_t size) {
  if (size > capacity_ - held_) grow(held_ + size);
  while (size > 0) {
    if (held_ == 0 && size >= writeBlockSize) {
      if (const std::error_code e = file_->write(data, size); e && !error_) error_ = e;
      return;
    }
    const std::size_t taken = std::min(size, capacity_ - held_);
    std::memcpy(buffer_.get() + held_, data, taken);
    held_ += taken;
    data += taken;
    size -= taken;
    if (held_ < capacity_) continue;
    if (capacity_ < writeBlockSize) {
      grow(capacity_ + 1);
    } else {
      flush();
    }
  }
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
