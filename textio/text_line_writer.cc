#include "textio/text_line_writer.h"

#include <algorithm>
#include <cstring>

#include "text/code_page.h"
#include "textio/text_line_reader.h"

namespace ostrafel {

TextLineWriter::TextLineWriter(std::unique_ptr<OutputFile> file)
    : file_(std::move(file)),
      buffer_(new char[kFirstWriteBufferSize]),
      capacity_(kFirstWriteBufferSize) {}

TextLineWriter TextLineWriter::createForWriting(FileSystem& fileSystem, const std::u16string& path) {
  std::error_code error;
  auto file = fileSystem.createReplacement(path, error);
  if (!file) return TextLineWriter(error);
  return TextLineWriter(std::move(file));
}

TextLineWriter TextLineWriter::inMemory() {
  TextLineWriter writer;
  writer.buffer_.reset(new char[kFirstWriteBufferSize]);
  writer.capacity_ = kFirstWriteBufferSize;
  return writer;
}

void TextLineWriter::flush() {
  if (held_ == 0 || !file_) return;
  if (const std::error_code e = file_->write(buffer_.get(), held_); e && !error_) error_ = e;
  held_ = 0;
}

// Makes the buffer `needed` bytes large, or for a file kWriteBlockSize when
// that is less; it never shrinks. A writer in memory doubles its buffer, so
// that it holds at most twice its lines.
void TextLineWriter::grow(std::size_t needed) {
  if (file_ && needed > kWriteBlockSize) needed = kWriteBlockSize;
  if (needed <= capacity_) return;
  std::size_t capacity = capacity_;
  while (capacity < needed) capacity *= file_ ? 4 : 2;
  if (file_ && capacity > kWriteBlockSize) capacity = kWriteBlockSize;
  std::unique_ptr<char[]> grown(new char[capacity]);
  std::memcpy(grown.get(), buffer_.get(), held_);
  buffer_ = std::move(grown);
  capacity_ = capacity;
}

// Gathers bytes in the buffer and sends it whenever it is full, so that
// every write but the last is a whole buffer, at an offset that is a
// multiple of its size: the system then takes the bytes in whole large
// pages (B's include in writes of about 57 kB at any offset took twice the
// kernel time). What remains of a piece of a whole buffer or more, when the
// buffer is empty, goes directly in whole buffers. A writer in memory grows
// to hold everything.
void TextLineWriter::append(const char* data, std::size_t size) {
  if (size > capacity_ - held_) grow(held_ + size);
  if (!file_) {
    std::memcpy(buffer_.get() + held_, data, size);
    held_ += size;
    return;
  }
  while (size > 0) {
    if (held_ == 0 && size >= kWriteBlockSize) {
      const std::size_t blocks = size - size % kWriteBlockSize;
      if (const std::error_code e = file_->write(data, blocks); e && !error_) error_ = e;
      data += blocks;
      size -= blocks;
      continue;
    }
    const std::size_t taken = std::min(size, capacity_ - held_);
    std::memcpy(buffer_.get() + held_, data, taken);
    held_ += taken;
    data += taken;
    size -= taken;
    if (held_ < capacity_) continue;
    if (capacity_ < kWriteBlockSize) {
      grow(capacity_ + 1);
    } else {
      flush();
    }
  }
}

void TextLineWriter::writeLine(std::u16string_view text) {
  if (!buffer_) return;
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

void TextLineWriter::writeLines(std::string_view lines) {
  if (buffer_) append(lines.data(), lines.size());
}

bool TextLineWriter::close() {
  if (!buffer_) return false;
  if (!file_) {
    buffer_.reset();
    held_ = 0;
    capacity_ = 0;
    return !error_;
  }
  flush();
  if (!error_) error_ = file_->commit();
  file_.reset();  // an uncommitted file removes itself
  buffer_.reset();
  return !error_;
}

}  // namespace ostrafel
