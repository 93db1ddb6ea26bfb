// The file system on POSIX: open(2), read(2), write(2), and a new file made
// with mkstemp(3) beside its target and renamed over it when complete.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "textio/file_system.h"
#include "textio/native_text.h"

namespace ostrafel {
namespace {

std::error_code lastError() { return std::error_code(errno, std::generic_category()); }

class PosixInputFile : public InputFile {
 public:
  explicit PosixInputFile(int fd) : fd_(fd) {}
  ~PosixInputFile() override { ::close(fd_); }
  PosixInputFile(const PosixInputFile&) = delete;
  PosixInputFile& operator=(const PosixInputFile&) = delete;

  std::size_t read(char* buffer, std::size_t size, std::error_code& error) override {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) {
        error = lastError();
        return 0;
      }
    }
  }

 private:
  int fd_;
};

class PosixOutputFile : public OutputFile {
 public:
  PosixOutputFile(int fd, std::string tempPath, std::string path)
      : fd_(fd), tempPath_(std::move(tempPath)), path_(std::move(path)) {}
  ~PosixOutputFile() override {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(tempPath_.c_str());
  }
  PosixOutputFile(const PosixOutputFile&) = delete;
  PosixOutputFile& operator=(const PosixOutputFile&) = delete;

  std::error_code write(const char* data, std::size_t size) override {
    while (size > 0) {
      const ssize_t n = ::write(fd_, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return lastError();
      // write(2) gives 0 for a non-empty buffer only when no room is left.
      if (n == 0) return std::make_error_code(std::errc::no_space_on_device);
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    return {};
  }

  std::error_code commit() override {
    std::error_code error;
    if (::fsync(fd_) != 0) error = lastError();
    if (::close(fd_) != 0 && !error) error = lastError();
    fd_ = -1;
    if (error) return error;
    if (::rename(tempPath_.c_str(), path_.c_str()) != 0) return lastError();
    committed_ = true;
    return {};
  }

 private:
  int fd_;
  std::string tempPath_;
  std::string path_;
  bool committed_ = false;
};

// The mode a file created with open(2) and 0666 gets under the current umask.
mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

class PosixFileSystem : public FileSystem {
 public:
  std::unique_ptr<InputFile> openForReading(const std::u16string& path,
                                            std::error_code& error) override {
    const std::string native = toNative(path);
    // Only a regular file is read: a FIFO would block the open and a device
    // such as /dev/zero would never end. O_NONBLOCK keeps the open of a FIFO
    // from waiting for a writer.
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      error = lastError();
      return nullptr;
    }
    std::error_code refused;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      refused = lastError();
    } else if (S_ISDIR(st.st_mode)) {
      refused = std::make_error_code(std::errc::is_a_directory);
    } else if (!S_ISREG(st.st_mode)) {
      // A FIFO, device or socket.
      refused = std::make_error_code(std::errc::invalid_argument);
    }
    if (refused) {
      error = refused;
      ::close(fd);
      return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return std::make_unique<PosixInputFile>(fd);
  }

  std::unique_ptr<OutputFile> createReplacement(const std::u16string& path,
                                                std::error_code& error) override {
    std::string native = toNative(path);
    if (native.empty()) {
      error = std::make_error_code(std::errc::no_such_file_or_directory);
      return nullptr;
    }
    // The new file goes into the same folder, so that the rename stays on one
    // file system; its name starts with a dot and ends in random letters.
    const std::size_t slash = native.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string folder = native.substr(0, nameStart);
    std::string temp = folder + "." + native.substr(nameStart) + ".XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0 && errno == ENAMETOOLONG) {
      temp = folder + ".ostrafel.XXXXXX";
      fd = ::mkostemp(temp.data(), O_CLOEXEC);
    }
    if (fd < 0) {
      error = lastError();
      return nullptr;
    }
    ::fchmod(fd, newFileMode());
    return std::make_unique<PosixOutputFile>(fd, std::move(temp), std::move(native));
  }

  bool isSameFile(const std::u16string& a, const std::u16string& b) override {
    struct stat sa, sb;
    if (::stat(toNative(a).c_str(), &sa) != 0 || ::stat(toNative(b).c_str(), &sb) != 0) {
      return false;
    }
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  }
};

}  // namespace

FileSystem& realFileSystem() {
  static PosixFileSystem fileSystem;
  return fileSystem;
}

}  // namespace ostrafel
