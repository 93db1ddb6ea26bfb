// A growable run of bytes that grows in place where the allocator can: large
// buffers are resized with realloc, which the C library may do by remapping
// pages rather than by copying them, so that a buffer near its final size is
// not held twice while it grows.
#ifndef OSTRAFEL_TEXTIO_BYTE_BUFFER_H_
#define OSTRAFEL_TEXTIO_BYTE_BUFFER_H_

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

namespace ostrafel {

class ByteBuffer {
 public:
  ByteBuffer() = default;
  ByteBuffer(const ByteBuffer& other) { append(other.data(), other.size()); }
  ByteBuffer& operator=(const ByteBuffer& other) {
    if (this != &other) {
      clear();
      append(other.data(), other.size());
    }
    return *this;
  }
  ByteBuffer(ByteBuffer&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  ByteBuffer& operator=(ByteBuffer&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    return *this;
  }
  ~ByteBuffer() { std::free(data_); }

  char* data() { return data_; }
  const char* data() const { return data_; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  std::string_view view() const { return std::string_view(data_, size_); }
  std::string_view view(std::size_t start, std::size_t length) const {
    return std::string_view(data_ + start, length);
  }

  void clear() { size_ = 0; }
  // Shrinks to `size` bytes (never grows).
  void truncate(std::size_t size) {
    if (size < size_) size_ = size;
  }
  void append(const char* bytes, std::size_t count) {
    if (count == 0) return;
    reserveMore(count);
    std::memcpy(data_ + size_, bytes, count);
    size_ += count;
  }
  void append(std::string_view bytes) { append(bytes.data(), bytes.size()); }
  void push_back(char c) {
    reserveMore(1);
    data_[size_++] = c;
  }
  // Makes the buffer `count` bytes longer and gives where they begin, for
  // the caller to fill (and truncate to what it filled).
  char* extend(std::size_t count) {
    reserveMore(count);
    char* at = data_ + size_;
    size_ += count;
    return at;
  }
  // Room for `count` more bytes; a quarter more than needed, so that a long
  // run of appends costs few reallocations without leaving much unused.
  void reserveMore(std::size_t count) {
    if (capacity_ - size_ >= count) return;
    std::size_t wanted = size_ + count;
    wanted += wanted / 4 + 64;
    void* grown = std::realloc(data_, wanted);
    if (grown == nullptr) throw std::bad_alloc();
    data_ = static_cast<char*>(grown);
    capacity_ = wanted;
  }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// Numbers in base 128, lowest seven bits first, a byte for each seven bits
// and the high bit set on all but the last: small numbers in one byte, for
// the compact tables of the scan.
inline void appendBase128(ByteBuffer& out, std::uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<char>(0x80 | (value & 0x7F)));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

// The number that begins at `p`; `p` is left after it.
inline std::uint64_t readBase128(const char*& p) {
  std::uint64_t value = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(*p++);
    value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if (byte < 0x80) return value;
  }
}

}  // namespace ostrafel

#endif  // OSTRAFEL_TEXTIO_BYTE_BUFFER_H_
