#include "testing/doubles/memory_file_system.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "files/file_errors.h"

namespace ostrafel {
namespace {

// Held by each read, which may come from several threads at once.
std::mutex readMutex;

class MemoryInputFile : public InputFile {
 public:
  // Reads the file's bytes as they are at each read, so that a test may cut
  // the file while it is open.
  MemoryInputFile(MemoryFileSystem& fs, std::u16string path)
      : fs_(fs),
        path_(std::move(path)),
        sizeAtOpen_(fs.reportedSize(path_)),
        timesAtOpen_(fs.times[path_]) {}
  std::size_t read(char* buffer, std::size_t size, std::error_code& error) override {
    std::lock_guard<std::mutex> lock(readMutex);
    const std::size_t n = readFrom(position_, buffer, size, error);
    position_ += n;
    return n;
  }
  bool readsAtOffsets() const override { return fs_.readsAtOffsets; }
  std::error_code rewind() override {
    ++fs_.rewinds;
    position_ = 0;
    return std::error_code();
  }
  std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t size,
                     std::error_code& error) const override {
    std::lock_guard<std::mutex> lock(readMutex);
    const std::size_t n = readFrom(offset, buffer, size, error);
    fs_.bytesReadAtOffsets += static_cast<long long>(n);
    return n;
  }
  std::optional<std::uint64_t> sizeHint() const override { return sizeAtOpen_; }
  // As the real file systems tell it: by the size and the times, then by
  // bytes past the size at opening.
  std::error_code changeSinceOpening() const override {
    std::lock_guard<std::mutex> lock(readMutex);
    const auto it = fs_.files.find(path_);
    const bool changed = it == fs_.files.end() || fs_.reportedSize(path_) != sizeAtOpen_ ||
                         fs_.times[path_] != timesAtOpen_ || it->second.size() > sizeAtOpen_;
    return changed ? make_error_code(FileError::changed) : std::error_code();
  }

 private:
  std::size_t readFrom(std::uint64_t offset, char* buffer, std::size_t size, std::error_code& error) const {
    const std::size_t at = static_cast<std::size_t>(offset);
    ++fs_.reads;
    const auto it = fs_.files.find(path_);
    // Unlike the real ones, a file here reads what was appended since it
    // was opened, so that a test may grow it; one whose size is reported
    // smaller ends there.
    std::size_t end = it == fs_.files.end() ? 0 : it->second.size();
    if (fs_.reportedSizes.count(path_)) end = std::min(end, sizeAtOpen_);
    std::size_t n = std::min({size, end - std::min(end, at), fs_.readChunk});
    if (fs_.outOfMemoryAt >= 0 && n > 0 &&
        at + n > static_cast<std::size_t>(fs_.outOfMemoryAt)) {
      throw std::bad_alloc();
    }
    if (fs_.changeAt >= 0 && !changed_ && n > 0 && at + n >= static_cast<std::size_t>(fs_.changeAt)) {
      // Written anew in place by another program: the same size, other bytes.
      it->second[0] = static_cast<char>(it->second[0] ^ 1);
      MemoryFileSystem::Times& times = fs_.times[path_];
      ++times.statusChanged;
      if (!fs_.changeKeepsModifiedTime) ++times.modified;
      changed_ = true;
    }
    if (fs_.readLimit >= 0 && n > 0) {
      const auto limit = static_cast<std::size_t>(fs_.readLimit);
      if (at >= limit) {
        error = std::make_error_code(std::errc::io_error);
        return 0;
      }
      n = std::min(n, limit - at);
    }
    if (n == 0) {
      if (size > 0 && at < sizeAtOpen_) error = FileError::shrank;
      return 0;
    }
    std::memcpy(buffer, it->second.data() + at, n);
    fs_.bytesRead += static_cast<long long>(n);
    if (fs_.emptyAfter >= 0 && at + n >= static_cast<std::size_t>(fs_.emptyAfter)) it->second.clear();
    return n;
  }

  MemoryFileSystem& fs_;
  std::u16string path_;
  std::size_t sizeAtOpen_;
  MemoryFileSystem::Times timesAtOpen_;
  std::size_t position_ = 0;
  mutable bool changed_ = false;  // by changeAt, which changes a file once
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
    // Checked before appending, so a refused write keeps none of its data: with a limit of 10 and
    // 8 bytes held, 3 more are refused and the 8 stay.
    if (fs_.writeLimit >= 0 &&
        static_cast<long long>(bytes_.size() + size) > fs_.writeLimit) {
      return std::make_error_code(std::errc::no_space_on_device);
    }
    bytes_.append(data, size);
    return {};
  }
  std::error_code commit() override {
    // Set before the checks, so that a commit that fails also ends the output and the destructor
    // does not count it down twice. The old file in the map is then left as it was.
    done_ = true;
    --fs_.openOutputs;
    if (fs_.failCommit) return std::make_error_code(std::errc::io_error);
    // A folder that took the name in the meantime stays, as rename(2) keeps it.
    if (fs_.isFolder(path_)) return std::make_error_code(std::errc::is_a_directory);
    if (!fs_.folderOfExists(path_)) {
      return std::make_error_code(std::errc::no_such_file_or_directory);
    }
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

bool MemoryFileSystem::isFolder(const std::u16string& path) const {
  if (path.empty()) return false;
  if (folders.count(path)) return true;
  // A path inside it: `path`, a separator where it has none at its end, then
  // at least one character more; separators match one another.
  const bool addsSeparator = !isSeparator(path.back(), style);
  const std::size_t insideSize = path.size() + (addsSeparator ? 1 : 0);
  const auto holdsIt = [&](const std::u16string& p) {
    // Keeps the indexing below within p. For C:\M insideSize is 5: C:\M\a passes with its
    // separator at index 4, while C:\Mx\a has an x there and does not.
    if (p.size() <= insideSize) return false;
    for (std::size_t i = 0; i < path.size(); ++i) {
      const bool bothSeparators = isSeparator(p[i], style) && isSeparator(path[i], style);
      if (p[i] != path[i] && !bothSeparators) return false;
    }
    return !addsSeparator || isSeparator(p[path.size()], style);
  };
  for (const auto& [file, bytes] : files) {
    if (holdsIt(file)) return true;
  }
  for (const std::u16string& folder : folders) {
    if (holdsIt(folder)) return true;
  }
  return false;
}

bool MemoryFileSystem::folderOfExists(const std::u16string& path) const {
  // Becomes the index just after the last separator: 5 for C:\M\a.inc, 3 for C:\top.inc, 0 for
  // top.inc.
  std::size_t end = path.size();
  while (end > 0 && !isSeparator(path[end - 1], style)) --end;
  if (end == 0) return true;  // the current folder
  std::u16string folder = path.substr(0, end);
  // The root, or a drive's root, always exists.
  if (end == 1 || (style == PathStyle::windows && end == 3 && folder[1] == u':')) return true;
  // isFolder finds a listed folder by its exact text, so with the separator left on, an empty
  // folder listed as /t would be missed.
  folder.pop_back();
  return isFolder(folder);
}

std::size_t MemoryFileSystem::reportedSize(const std::u16string& path) const {
  const auto it = files.find(path);
  const std::size_t size = it == files.end() ? 0 : it->second.size();
  const auto reported = reportedSizes.find(path);
  return reported == reportedSizes.end() ? size : std::min(size, reported->second);
}

std::unique_ptr<InputFile> MemoryFileSystem::openForReading(const std::u16string& path,
                                                            std::error_code& error) {
  const auto it = files.find(path);
  if (it == files.end()) {
    error = isFolder(path) ? std::make_error_code(std::errc::is_a_directory)
                           : std::make_error_code(std::errc::no_such_file_or_directory);
    return nullptr;
  }
  if (unreadable.count(path)) {
    error = std::make_error_code(std::errc::permission_denied);
    return nullptr;
  }
  if (++opens > 1 && replacedAtReopen) it->second = *replacedAtReopen;
  return std::make_unique<MemoryInputFile>(*this, path);
}

std::unique_ptr<OutputFile> MemoryFileSystem::createReplacement(const std::u16string& path,
                                                                std::error_code& error) {
  if (path.empty() || !folderOfExists(path)) {
    error = std::make_error_code(std::errc::no_such_file_or_directory);
    return nullptr;
  }
  if (failCreate) {
    error = std::make_error_code(std::errc::permission_denied);
    return nullptr;
  }
  if (isFolder(path)) {
    error = std::make_error_code(std::errc::is_a_directory);
    return nullptr;
  }
  // Protection counts only where a file is there to be replaced; a listed path without a file can
  // still be created.
  if (files.count(path) && readOnly.count(path)) {
    error = FileError::readOnly;
    return nullptr;
  }
  return std::make_unique<MemoryOutputFile>(*this, path);
}

bool MemoryFileSystem::isSameFile(const std::u16string& a, const std::u16string& b,
                                  std::error_code& error) {
  if (unknowable.count(a) || unknowable.count(b)) {
    error = std::make_error_code(std::errc::permission_denied);
    return false;
  }
  // Two equal paths with no file behind them are not the same file, and this is no error.
  if (!files.count(a) || !files.count(b)) return false;
  if (a == b) return true;
  // Pairs are not chained: listing a with b and b with c does not make a and c the same.
  for (const auto& [first, second] : samePaths) {
    if ((first == a && second == b) || (first == b && second == a)) return true;
  }
  return false;
}

}  // namespace ostrafel
