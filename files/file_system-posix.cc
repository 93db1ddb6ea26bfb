// The file system on POSIX: open(2), read(2), write(2), and a new include
// written beside its target, relative to a descriptor of the target's
// folder, and put in place only when complete. On Linux the new file has no
// name while it is written (O_TMPFILE) and is linked in at the end; where
// the file system cannot do that it has a hidden name, which a SIGINT,
// SIGTERM or SIGHUP removes before the process dies by that signal.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "files/file_errors.h"
#include "files/file_system.h"
#include "text/native_text.h"
#include "files/replacement_names.h"
#include "files/retry_after_signal-posix.h"

namespace ostrafel {
namespace {

std::error_code lastError() { return std::error_code(errno, std::generic_category()); }

// What fsync(2) answers on a file system that has no such thing to do.
bool isUnsupported(int error) {
  return error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP;
}

// Makes what was written to `fd` durable; a file system that cannot is no
// failure.
std::error_code syncFile(int fd) {
  if (retryAfterSignal([&] { return ::fsync(fd); }) == 0 || isUnsupported(errno)) return {};
  return lastError();
}

// -- Named new files that a signal must remove before the process dies.
// The handler reads only these slots, each armed after its name is in
// place, and calls only unlinkat and raise, which are async-signal-safe.
struct PendingRemoval {
  volatile sig_atomic_t armed = 0;
  int folder = -1;
  char name[kPosixNameMax + 1] = {};
};
PendingRemoval pendingRemovals[8];
constexpr int kCleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void removePendingAndDie(int signal) {
  const int savedErrno = errno;
  for (PendingRemoval& pending : pendingRemovals) {
    if (pending.armed) ::unlinkat(pending.folder, pending.name, 0);
  }
  // SA_RESETHAND has put the default action back: once this handler
  // returns, the signal raised again ends the process as it would have.
  ::raise(signal);
  errno = savedErrno;
}

void installSignalCleanup() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (const int signal : kCleanedSignals) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) != 0) continue;
    // A signal that is ignored (nohup) or handled by someone else stays so.
    if (old.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = removePendingAndDie;
    ::sigemptyset(&action.sa_mask);
    for (const int other : kCleanedSignals) ::sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_RESETHAND;
    ::sigaction(signal, &action, nullptr);
  }
}

// Holds the cleaned signals back for its lifetime, so that a name and its
// slot come and go together.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    ::sigemptyset(&set);
    for (const int signal : kCleanedSignals) ::sigaddset(&set, signal);
    ::sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_;
};

// Arms a free slot for `name` in `folder`; -1 when all are taken (the name
// is then not removed by a signal, nothing worse).
int armRemoval(int folder, const std::string& name) {
  for (int i = 0; i < static_cast<int>(std::size(pendingRemovals)); ++i) {
    PendingRemoval& pending = pendingRemovals[i];
    if (pending.armed || name.size() > kPosixNameMax) continue;
    pending.folder = folder;
    std::memcpy(pending.name, name.c_str(), name.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    pending.armed = 1;
    return i;
  }
  return -1;
}

void disarmRemoval(int& slot) {
  if (slot >= 0) pendingRemovals[slot].armed = 0;
  slot = -1;
}

// Six letters for a new file's name; O_EXCL, not chance, keeps names apart.
std::string randomLetters() {
  static std::mt19937_64 generator(
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (static_cast<std::uint64_t>(::getpid()) << 32));
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string letters(6, 'x');
  for (char& c : letters) c = kLetters[generator() % (sizeof kLetters - 1)];
  return letters;
}

// Creates a new hidden file for `name` in `folder`, armed for removal by a
// signal; its fd, or -1 with errno set.
int createNamedFile(int folder, const std::string& name, mode_t mode, std::string& tempName,
                    int& slot) {
  installSignalCleanup();
  bool shortForm = false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string letters = randomLetters();
    tempName = shortForm ? posixReplacementName(std::string(kPosixNameMax, 'n'), letters)
                         : posixReplacementName(name, letters);
    SignalsHeld held;
    const int fd = retryAfterSignal([&] {
      return ::openat(folder, tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    });
    if (fd >= 0) {
      slot = armRemoval(folder, tempName);
      return fd;
    }
    if (errno == ENAMETOOLONG && !shortForm) {
      shortForm = true;  // a file system with shorter names than most
    } else if (errno != EEXIST) {
      return -1;
    }
  }
  errno = EEXIST;
  return -1;
}

// Links the unnamed file `fd` into `folder` as `name`; fails with EEXIST
// when that name is taken.
int linkUnnamed(int fd, int folder, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno != ENOENT) return -1;
  // No /proc: the same by the descriptor itself, which needs more privilege.
  return ::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH);
}

// What the replaced include had, for the new one to keep.
struct EarlierFile {
  struct stat status {};
  std::optional<std::string> accessAcl;  // the POSIX ACL, as its extended attribute
};

constexpr char kAccessAcl[] = "system.posix_acl_access";

// Lets the system drop the pages of the earlier file `name` that it holds
// in memory, before its replacement is written: the new file's pages then
// take memory just freed, as they do for a copy that truncates its target
// (dd). Kept until the rename, they are freed only after the new file has
// taken as many again, which a virtual machine may first have to get back
// from its host, at a cost for every page (on B, two processors, in 24
// runs without this one took 4.4 times the dd copy, with it none over 1.9).
// The earlier file itself stays whole in place until the commit. Nothing
// where it cannot be read.
void releaseCachedPages(int folder, const std::string& name) {
#if defined(__linux__)
  const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
#else
  (void)folder;
  (void)name;
#endif
}

std::optional<std::string> readAccessAcl(int fd) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  std::string value(256, '\0');
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t size = ::getxattr(self.c_str(), kAccessAcl, value.data(), value.size());
    if (size >= 0) {
      value.resize(static_cast<std::size_t>(size));
      return value;
    }
    if (errno != ERANGE) return std::nullopt;
    value.resize(value.size() * 4);
  }
  return std::nullopt;
}

// Gives the new file `fd` the mode, owner, group and ACL of `earlier`, as
// far as the system permits a change of owner and group.
std::error_code keepMetadata(int fd, const EarlierFile& earlier) {
  const struct stat& st = earlier.status;
  if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) ::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
  }
  // After the change of owner, which clears the set-user-ID bit.
  if (::fchmod(fd, st.st_mode & 07777) != 0 && errno != EPERM) return lastError();
  if (earlier.accessAcl &&
      ::fsetxattr(fd, kAccessAcl, earlier.accessAcl->data(), earlier.accessAcl->size(), 0) != 0 &&
      errno != ENOTSUP && errno != EOPNOTSUPP && errno != EPERM) {
    return lastError();
  }
  return {};
}

class PosixInputFile : public InputFile {
 public:
  PosixInputFile(int fd, const struct stat& atOpen)
      : fd_(fd),
        sizeAtOpen_(atOpen.st_size),
        modifiedAtOpen_(atOpen.st_mtim),
        statusChangedAtOpen_(atOpen.st_ctim) {}
  ~PosixInputFile() override { ::close(fd_); }
  PosixInputFile(const PosixInputFile&) = delete;
  PosixInputFile& operator=(const PosixInputFile&) = delete;

  std::size_t read(char* buffer, std::size_t size, std::error_code& error) override {
    size = bytesLeft(static_cast<std::uint64_t>(position_), size);
    if (size == 0) return 0;
    const ssize_t n = retryAfterSignal([&] { return ::read(fd_, buffer, size); });
    if (n < 0) {
      error = lastError();
      return 0;
    }
    if (n == 0) error = FileError::shrank;
    position_ += n;
    return static_cast<std::size_t>(n);
  }
  std::optional<std::uint64_t> sizeHint() const override {
    return static_cast<std::uint64_t>(sizeAtOpen_);
  }
  bool readsAtOffsets() const override { return true; }
  std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t size,
                     std::error_code& error) const override {
    size = bytesLeft(offset, size);
    if (size == 0) return 0;
    const ssize_t n =
        retryAfterSignal([&] { return ::pread(fd_, buffer, size, static_cast<off_t>(offset)); });
    if (n < 0) {
      error = lastError();
      return 0;
    }
    if (n == 0) error = FileError::shrank;
    return static_cast<std::size_t>(n);
  }
  // Every write moves the status-change time on, and no call sets it
  // back, so that it tells a rewrite whose modification time was put back.
  // One byte read past the size at opening tells a file that holds more
  // than its size said.
  std::error_code changeSinceOpening() const override {
    struct stat now;
    if (::fstat(fd_, &now) != 0) return lastError();
    if (now.st_size != sizeAtOpen_ || !sameTime(now.st_mtim, modifiedAtOpen_) ||
        !sameTime(now.st_ctim, statusChangedAtOpen_)) {
      return FileError::changed;
    }
    char past;
    const ssize_t n = retryAfterSignal([&] { return ::pread(fd_, &past, 1, sizeAtOpen_); });
    if (n < 0) return lastError();
    return n > 0 ? make_error_code(FileError::changed) : std::error_code();
  }

 private:
  // Of `size` bytes from `offset`, those before the size at opening: what
  // is appended meanwhile is a change, which changeSinceOpening tells.
  std::size_t bytesLeft(std::uint64_t offset, std::size_t size) const {
    const std::uint64_t end = static_cast<std::uint64_t>(sizeAtOpen_);
    return static_cast<std::size_t>(std::min<std::uint64_t>(size, end - std::min(offset, end)));
  }

  static bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  }

  int fd_;
  off_t sizeAtOpen_;
  timespec modifiedAtOpen_;
  timespec statusChangedAtOpen_;
  off_t position_ = 0;
};

class PosixOutputFile : public OutputFile {
 public:
  // `tempName` empty: `fd` is an unnamed file (O_TMPFILE).
  PosixOutputFile(int folder, bool folderSyncs, int fd, std::string name, std::string tempName,
                  int slot, std::optional<EarlierFile> earlier)
      : folder_(folder),
        folderSyncs_(folderSyncs),
        fd_(fd),
        name_(std::move(name)),
        tempName_(std::move(tempName)),
        slot_(slot),
        earlier_(std::move(earlier)) {}
  ~PosixOutputFile() override {
    if (fd_ >= 0) ::close(fd_);
    removeTempName();
    ::close(folder_);
  }
  PosixOutputFile(const PosixOutputFile&) = delete;
  PosixOutputFile& operator=(const PosixOutputFile&) = delete;

  std::error_code write(const char* data, std::size_t size) override {
    while (size > 0) {
      const ssize_t n = retryAfterSignal([&] { return ::write(fd_, data, size); });
      if (n < 0) return lastError();
      // write(2) gives 0 for a non-empty buffer only when no room is left.
      if (n == 0) return std::make_error_code(std::errc::no_space_on_device);
      data += n;
      size -= static_cast<std::size_t>(n);
      written_ += n;
    }
    startWriteBack();
    return {};
  }

  std::error_code commit() override {
    // A file with no predecessor has had the mode of any new file (the
    // umask, or the folder's default ACL) since it was made.
    std::error_code error;
    if (earlier_) error = keepMetadata(fd_, *earlier_);
    if (!error) error = syncFile(fd_);
    bool linkedAsTarget = false;
    if (!error && tempName_.empty()) error = linkIn(linkedAsTarget);
    if (::close(fd_) != 0 && !error && errno != EINTR) error = lastError();
    fd_ = -1;
    if (error) {
      if (linkedAsTarget) ::unlinkat(folder_, name_.c_str(), 0);
      return error;
    }
    if (!linkedAsTarget) {
      SignalsHeld held;
      if (::renameat(folder_, tempName_.c_str(), folder_, name_.c_str()) != 0) return lastError();
      disarmRemoval(slot_);
      tempName_.clear();
    }
    // The rename itself survives a power cut only once the folder is durable.
    if (folderSyncs_) return syncFile(folder_);
    return {};
  }

 private:
  // Gives the unnamed file a name: the target's own when it is free, else a
  // hidden one for the rename to move over the target.
  std::error_code linkIn(bool& linkedAsTarget) {
    if (linkUnnamed(fd_, folder_, name_) == 0) {
      linkedAsTarget = true;
      return {};
    }
    if (errno != EEXIST) return lastError();
    installSignalCleanup();
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string candidate = posixReplacementName(name_, randomLetters());
      SignalsHeld held;
      if (linkUnnamed(fd_, folder_, candidate) == 0) {
        tempName_ = candidate;
        slot_ = armRemoval(folder_, tempName_);
        return {};
      }
      if (errno != EEXIST) return lastError();
    }
    return std::make_error_code(std::errc::file_exists);
  }

  // Has the system start writing what was written so far to the disk while
  // the rest is still being put together, so that the fsync of the commit
  // waits only for the last of it. Only a start: whether the writing
  // failed, the fsync tells.
  void startWriteBack() {
#if defined(__linux__)
    constexpr off_t kStep = 1 << 20;
    if (written_ - writeBackFrom_ < kStep) return;
    ::sync_file_range(fd_, writeBackFrom_, written_ - writeBackFrom_, SYNC_FILE_RANGE_WRITE);
    writeBackFrom_ = written_;
#endif
  }

  void removeTempName() {
    if (tempName_.empty()) return;
    SignalsHeld held;
    ::unlinkat(folder_, tempName_.c_str(), 0);
    disarmRemoval(slot_);
    tempName_.clear();
  }

  int folder_;
  bool folderSyncs_;
  int fd_;
  std::string name_;
  std::string tempName_;
  int slot_;
  std::optional<EarlierFile> earlier_;
  off_t written_ = 0;        // bytes written
  off_t writeBackFrom_ = 0;  // the first byte whose writing to the disk was not started
};

class PosixFileSystem : public FileSystem {
 public:
  std::unique_ptr<InputFile> openForReading(const std::u16string& path,
                                            std::error_code& error) override {
    const std::string native = toNative(path);
    // Only a regular file is read: a FIFO would block the open and a device
    // such as /dev/zero would never end. O_NONBLOCK keeps the open of a FIFO
    // from waiting for a writer.
    const int fd =
        retryAfterSignal([&] { return ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); });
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
      refused = FileError::notRegularFile;  // a FIFO, device or socket
    }
    if (refused) {
      error = refused;
      ::close(fd);
      return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return std::make_unique<PosixInputFile>(fd, st);
  }

  std::unique_ptr<OutputFile> createReplacement(const std::u16string& path,
                                                std::error_code& error) override {
    const std::string native = toNative(path);
    const std::size_t slash = native.rfind('/');
    const std::string folderPath = slash == std::string::npos ? "."
                                   : slash == 0               ? "/"
                                                              : native.substr(0, slash);
    const std::string name = native.substr(slash == std::string::npos ? 0 : slash + 1);
    if (native.empty()) {
      error = std::make_error_code(std::errc::no_such_file_or_directory);
      return nullptr;
    }
    if (name.empty()) {
      error = std::make_error_code(std::errc::is_a_directory);
      return nullptr;
    }
    // Everything below is relative to the folder, so that no path longer
    // than the include's own is ever needed. A folder that may be written
    // but not listed cannot be synced, only used.
    bool folderSyncs = true;
    int folder = retryAfterSignal(
        [&] { return ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (folder < 0 && errno == EACCES) {
      folderSyncs = false;
      folder = ::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    if (folder < 0) {
      error = lastError();
      return nullptr;
    }
    std::optional<EarlierFile> earlier;
    error = lookAtEarlier(folder, name, earlier);
    if (error) {
      ::close(folder);
      return nullptr;
    }

    // A new include is made as any new file; a replacement stays private
    // until it takes the earlier one's mode, so that nobody reads it who
    // could not read the earlier one.
    const mode_t mode = earlier ? 0600 : 0666;
    std::string tempName;
    int slot = -1;
    int fd = retryAfterSignal(
        [&] { return ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode); });
    // Kernels without O_TMPFILE answer EISDIR, file systems without it
    // EOPNOTSUPP: a named file then.
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
      fd = createNamedFile(folder, name, mode, tempName, slot);
    }
    if (fd < 0) {
      error = lastError();
      ::close(folder);
      return nullptr;
    }
    if (earlier) releaseCachedPages(folder, name);
    return std::make_unique<PosixOutputFile>(folder, folderSyncs, fd, name, std::move(tempName),
                                             slot, std::move(earlier));
  }

  bool isSameFile(const std::u16string& a, const std::u16string& b,
                  std::error_code& error) override {
    struct stat sa, sb;
    if (::stat(toNative(a).c_str(), &sa) != 0 || ::stat(toNative(b).c_str(), &sb) != 0) {
      // Nothing at a path (or a file where a folder was named) is no file.
      if (errno != ENOENT && errno != ENOTDIR) error = lastError();
      return false;
    }
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  }

  PathStyle pathStyle() const override { return PathStyle::posix; }

 private:
  // What is at `name` now: nothing, a regular file whose metadata the new
  // one keeps (through a symbolic link too: the link itself is replaced, as
  // sed -i does), or something that refuses the replacement.
  static std::error_code lookAtEarlier(int folder, const std::string& name,
                                       std::optional<EarlierFile>& earlier) {
    const int fd = ::openat(folder, name.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) {
      // Nothing there, or a link that leads nowhere: a plain new file.
      return errno == ENOENT ? std::error_code() : lastError();
    }
    EarlierFile file;
    std::error_code error;
    if (::fstat(fd, &file.status) != 0) {
      error = lastError();
    } else if (S_ISDIR(file.status.st_mode)) {
      error = std::make_error_code(std::errc::is_a_directory);
    } else if (S_ISREG(file.status.st_mode)) {
      // Write-protected: no write permission for this user, or for anyone
      // (which root would otherwise pass over), as editors refuse it.
      if ((file.status.st_mode & 0222) == 0 ||
          (::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES)) {
        error = FileError::readOnly;
      } else {
        file.accessAcl = readAccessAcl(fd);
        earlier = std::move(file);
      }
    }
    ::close(fd);
    return error;
  }
};

}  // namespace

FileSystem& realFileSystem() {
  static PosixFileSystem fileSystem;
  return fileSystem;
}

}  // namespace ostrafel
