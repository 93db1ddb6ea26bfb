/*
 * Serves files from a map of paths to bytes and fails on demand, as the public fields of
 * MemoryFileSystem order. Open files keep a reference to it and consult those fields at each read,
 * write or commit, so a fault can be switched on midway, and the file system must outlive its
 * files. An input reads from its own copy of the bytes; an output gathers its bytes privately
 * until commit moves them into the map.
 */
#include "textio/memory_file_system.h"

#include <algorithm>
#include <cstring>

namespace ostrafel {
namespace {

class MemoryInputFile : public InputFile {
 public:
  MemoryInputFile(MemoryFileSystem& fs, std::string bytes) : fs_(fs), bytes_(std::move(bytes)) {}
  std::size_t read(char* buffer, std::size_t size, std::error_code& error) override {
    ++fs_.reads;
    std::size_t n = std::min({size, bytes_.size() - position_, fs_.readChunk});
    // With n > 0 bytes are still left, so a file that ends at or before the limit ends normally.
    // With readLimit 4 and readChunk 3, a 10-byte file gives 3 bytes, then 1, then the I/O error.
    if (fs_.readLimit >= 0 && n > 0) {
      const auto limit = static_cast<std::size_t>(fs_.readLimit);
      if (position_ >= limit) {
        error = std::make_error_code(std::errc::io_error);
        return 0;
      }
      n = std::min(n, limit - position_);
    }
    std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return n;
  }

 private:
  MemoryFileSystem& fs_;
  std::string bytes_;
  std::size_t position_ = 0;
};

class MemoryOutputFile : public OutputFile {
 public:
  MemoryOutputFile(MemoryFileSystem& fs, std::u16string path) : fs_(fs), path_(std::move(path)) {
    ++fs_.openOutputs;
  }
  ~MemoryOutputFile() override {
    if (!done_) --fs_.openOutputs;
  }
  std::error_code write(const char* data, std::size_t size) override {
    // A write that would pass the limit is refused whole and appends nothing: with a limit of 10
    // and 8 bytes held, 3 more fail but 2 more still fit.
    if (fs_.writeLimit >= 0 &&
        static_cast<long long>(bytes_.size() + size) > fs_.writeLimit) {
      return std::make_error_code(std::errc::no_space_on_device);
    }
    bytes_.append(data, size);
    return {};
  }
  std::error_code commit() override {
    // Set before the fault is looked at, so that the destructor does not lower openOutputs a
    // second time after a failed commit.
    done_ = true;
    --fs_.openOutputs;
    if (fs_.failCommit) return std::make_error_code(std::errc::io_error);
    fs_.files[path_] = std::move(bytes_);
    return {};
  }

 private:
  MemoryFileSystem& fs_;
  std::u16string path_;
  std::string bytes_;
  bool done_ = false;
};

}  // namespace

std::unique_ptr<InputFile> MemoryFileSystem::openForReading(const std::u16string& path,
                                                            std::error_code& error) {
  const auto it = files.find(path);
  if (it == files.end()) {
    error = std::make_error_code(std::errc::no_such_file_or_directory);
    return nullptr;
  }
  // Looked at after the search, so a path that is both missing and unreadable is reported as
  // missing.
  if (unreadable.count(path)) {
    error = std::make_error_code(std::errc::permission_denied);
    return nullptr;
  }
  return std::make_unique<MemoryInputFile>(*this, it->second);
}

std::unique_ptr<OutputFile> MemoryFileSystem::createReplacement(const std::u16string& path,
                                                                std::error_code& error) {
  if (failCreate) {
    error = std::make_error_code(std::errc::permission_denied);
    return nullptr;
  }
  return std::make_unique<MemoryOutputFile>(*this, path);
}

bool MemoryFileSystem::isSameFile(const std::u16string& a, const std::u16string& b) {
  if (!files.count(a) || !files.count(b)) return false;
  return a == b || samePaths.count({a, b}) || samePaths.count({b, a});
}

}  // namespace ostrafel
