#include "textio/memory_file_system.h"

#include <algorithm>
#include <cstring>

namespace ostrafel {
namespace {

class MemoryInputFile : public InputFile {
 public:
  MemoryInputFile(MemoryFileSystem& fs, std::string bytes) : fs_(fs), bytes_(std::move(bytes)) {}
  std::size_t read(char* buffer, std::size_t size) override {
    ++fs_.reads;
    const std::size_t n = std::min({size, bytes_.size() - position_, fs_.readChunk});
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
  bool write(const char* data, std::size_t size) override {
    if (fs_.writeLimit >= 0 &&
        static_cast<long long>(bytes_.size() + size) > fs_.writeLimit) {
      return false;
    }
    bytes_.append(data, size);
    return true;
  }
  bool commit() override {
    done_ = true;
    --fs_.openOutputs;
    if (fs_.failCommit) return false;
    fs_.files[path_] = std::move(bytes_);
    return true;
  }

 private:
  MemoryFileSystem& fs_;
  std::u16string path_;
  std::string bytes_;
  bool done_ = false;
};

}  // namespace

std::unique_ptr<InputFile> MemoryFileSystem::openForReading(const std::u16string& path) {
  const auto it = files.find(path);
  if (it == files.end() || unreadable.count(path)) return nullptr;
  return std::make_unique<MemoryInputFile>(*this, it->second);
}

std::unique_ptr<OutputFile> MemoryFileSystem::createReplacement(const std::u16string& path) {
  if (failCreate) return nullptr;
  return std::make_unique<MemoryOutputFile>(*this, path);
}

bool MemoryFileSystem::isSameFile(const std::u16string& a, const std::u16string& b) {
  if (!files.count(a) || !files.count(b)) return false;
  return a == b || samePaths.count({a, b}) || samePaths.count({b, a});
}

}  // namespace ostrafel
