// Faults at the system calls, for the process tests of run/: loaded into the
// program with LD_PRELOAD, steered by the environment. Each variable unset
// leaves its call alone.
//
//   OSTRAFEL_SHIM_INPUT=PATH    the file whose reads the faults below act on
//   OSTRAFEL_SHIM_EIO_AT=N      reads of it fail with EIO from byte N on
//   OSTRAFEL_SHIM_CUT_AT=N      it is cut to N bytes (truncate(2)) when a read
//                               reaches byte N, as another program might
//   OSTRAFEL_SHIM_REWRITE_AT=N  when a read reaches byte N, the input's first
//                               byte is written anew in place (with its
//                               bits inverted), as another program might;
//                               20 ms later than the last change, so that
//                               the modification time tells the change
//   OSTRAFEL_SHIM_GROW_AT=N     the same, but a line is appended instead
//   OSTRAFEL_SHIM_HOLD_AT=N     when a read reaches byte N, OSTRAFEL_SHIM_MARK
//                               is created and the read waits until it is
//                               removed (a minute at most), so that the test
//                               changes the input then, with tools of its own
//   OSTRAFEL_SHIM_SIZE=N        fstat of the input gives N bytes as its size,
//                               as a file system that reports less than the
//                               file holds
//   OSTRAFEL_SHIM_FSYNC=ERRNO   fsync of a regular file fails with this errno
//                               (a number)
//   OSTRAFEL_SHIM_NO_TMPFILE=1  open with O_TMPFILE fails with EOPNOTSUPP, as
//                               on a file system without unnamed files
//   OSTRAFEL_SHIM_PAUSE=CALL    the first write or fsync (CALL: write, fsync)
//                               of a regular file that is not the input
//                               creates OSTRAFEL_SHIM_MARK, then waits
//                               (for a signal) up to a minute
//   OSTRAFEL_SHIM_LOG=PATH      a line per fsync ("fsync file", "fsync
//                               folder"), linkat and renameat, in order
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

const char* setting(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

std::string pathOf(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  const ssize_t n = ::readlink(link, target, sizeof target);
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

bool isInput(int fd) {
  const char* input = setting("OSTRAFEL_SHIM_INPUT");
  return input && pathOf(fd) == input;
}

bool isRegular(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

void log(const char* line) {
  const char* path = setting("OSTRAFEL_SHIM_LOG");
  if (!path) return;
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string text = std::string(line) + "\n";
  (void)!::write(fd, text.data(), text.size());
  ::close(fd);
}

// Marks the pause and waits; a signal ends the wait and, unless handled,
// the process.
void pauseIfAsked(const char* call, int fd) {
  static bool paused = false;
  const char* asked = setting("OSTRAFEL_SHIM_PAUSE");
  if (paused || !asked || std::strcmp(asked, call) != 0 || !isRegular(fd) || isInput(fd)) return;
  paused = true;
  if (const char* mark = setting("OSTRAFEL_SHIM_MARK")) {
    const int m = ::open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (m >= 0) ::close(m);
  }
  timespec wait{60, 0};
  ::nanosleep(&wait, nullptr);
}

// Changes the input once, as OSTRAFEL_SHIM_REWRITE_AT or _GROW_AT ask, when
// a read reaches `end`.
void changeIfAsked(off_t end) {
  static bool done = false;
  const char* rewrite = setting("OSTRAFEL_SHIM_REWRITE_AT");
  const char* grow = setting("OSTRAFEL_SHIM_GROW_AT");
  const char* at = rewrite ? rewrite : grow;
  if (done || !at || end < std::atoll(at)) return;
  done = true;
  timespec wait{0, 20 * 1000 * 1000};
  ::nanosleep(&wait, nullptr);
  const int fd = ::open(setting("OSTRAFEL_SHIM_INPUT"), O_RDWR | O_CLOEXEC);
  if (fd < 0) return;
  if (rewrite) {
    char first = 0;
    if (::pread(fd, &first, 1, 0) == 1) {
      first = static_cast<char>(~first);
      (void)!::pwrite(fd, &first, 1, 0);
    }
  } else {
    static const char kLine[] = "<!-- appended -->\n";
    (void)!::pwrite(fd, kLine, sizeof kLine - 1, ::lseek(fd, 0, SEEK_END));
  }
  ::close(fd);
}

// Holds the read that reaches OSTRAFEL_SHIM_HOLD_AT, once, as long as the
// mark is there.
void holdIfAsked(off_t end) {
  static bool done = false;
  const char* at = setting("OSTRAFEL_SHIM_HOLD_AT");
  const char* mark = setting("OSTRAFEL_SHIM_MARK");
  if (done || !at || !mark || end < std::atoll(at)) return;
  done = true;
  const int m = ::open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (m < 0) return;
  ::close(m);
  for (int waited = 0; waited < 60000 && ::access(mark, F_OK) == 0; ++waited) {
    timespec wait{0, 1000 * 1000};
    ::nanosleep(&wait, nullptr);
  }
}

ssize_t faultyRead(int fd, void* buffer, std::size_t size) {
  static const auto realRead = next<ssize_t (*)(int, void*, std::size_t)>("read");
  if (size == 0 || !isInput(fd)) return realRead(fd, buffer, size);
  const off_t at = ::lseek(fd, 0, SEEK_CUR);
  if (const char* eio = setting("OSTRAFEL_SHIM_EIO_AT")) {
    const off_t limit = std::atoll(eio);
    if (at >= limit) {
      errno = EIO;
      return -1;
    }
    if (at + static_cast<off_t>(size) > limit) size = static_cast<std::size_t>(limit - at);
  }
  if (const char* cut = setting("OSTRAFEL_SHIM_CUT_AT")) {
    static bool done = false;
    const off_t limit = std::atoll(cut);
    if (!done && at + static_cast<off_t>(size) >= limit) {
      done = true;
      (void)!::truncate(setting("OSTRAFEL_SHIM_INPUT"), limit);
    }
  }
  changeIfAsked(at + static_cast<off_t>(size));
  holdIfAsked(at + static_cast<off_t>(size));
  return realRead(fd, buffer, size);
}

template <typename Status>
int reportedStatus(int fd, Status* status, int (*realFstat)(int, Status*)) {
  const int result = realFstat(fd, status);
  const char* size = setting("OSTRAFEL_SHIM_SIZE");
  if (result == 0 && size && S_ISREG(status->st_mode) && isInput(fd)) {
    status->st_size = std::atoll(size);
  }
  return result;
}

}  // namespace

extern "C" {

ssize_t read(int fd, void* buffer, std::size_t size) { return faultyRead(fd, buffer, size); }

ssize_t __read_chk(int fd, void* buffer, std::size_t size, std::size_t /*room*/) {
  return faultyRead(fd, buffer, size);
}

int fstat(int fd, struct stat* status) {
  static const auto realFstat = next<int (*)(int, struct stat*)>("fstat");
  return reportedStatus(fd, status, realFstat);
}

int fstat64(int fd, struct stat64* status) {
  static const auto realFstat = next<int (*)(int, struct stat64*)>("fstat64");
  return reportedStatus(fd, status, realFstat);
}

ssize_t write(int fd, const void* data, std::size_t size) {
  static const auto realWrite = next<ssize_t (*)(int, const void*, std::size_t)>("write");
  if (fd > 2) pauseIfAsked("write", fd);
  return realWrite(fd, data, size);
}

int fsync(int fd) {
  static const auto realFsync = next<int (*)(int)>("fsync");
  const bool regular = isRegular(fd);
  log(regular ? "fsync file" : "fsync folder");
  if (regular) {
    if (const char* fails = setting("OSTRAFEL_SHIM_FSYNC")) {
      errno = std::atoi(fails);
      return -1;
    }
    pauseIfAsked("fsync", fd);
  }
  return realFsync(fd);
}

int openat(int folder, const char* path, int flags, ...) {
  static const auto realOpenat = next<int (*)(int, const char*, int, ...)>("openat");
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
  }
  if ((flags & O_TMPFILE) == O_TMPFILE && setting("OSTRAFEL_SHIM_NO_TMPFILE")) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return realOpenat(folder, path, flags, mode);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
  static const auto realLinkat = next<int (*)(int, const char*, int, const char*, int)>("linkat");
  log("linkat");
  return realLinkat(fromFolder, from, toFolder, to, flags);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
  static const auto realRenameat = next<int (*)(int, const char*, int, const char*)>("renameat");
  log("renameat");
  return realRenameat(fromFolder, from, toFolder, to);
}

}  // extern "C"
