// The file system on Windows: CreateFileW, ReadFile, WriteFile and
// CloseHandle with share mode 0, so that no other process can touch a file
// while it is open. An include file is first written as a new file in the
// same folder and moved over its target only when complete.
#include "files/file_system.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <limits>
#include <string>

#include "files/file_errors.h"
#include "text/native_text.h"
#include "files/replacement_names.h"

namespace ostrafel {
namespace {

// CreateFileW signals failure with the invalid handle; a null handle counts
// as failure too.
bool isOpenHandle(HANDLE handle) { return handle != INVALID_HANDLE_VALUE && handle != nullptr; }

std::error_code lastError() {
  return std::error_code(static_cast<int>(GetLastError()), std::system_category());
}

bool isReadOnly(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(nativePath(path));
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         (attributes & FILE_ATTRIBUTE_READONLY);
}

// What tells that an open file was written: its size, and the times of its
// last write and of its last change of any kind (a write, or its times or
// attributes set), which no call sets back.
struct FileStamp {
  long long size = 0;
  long long written = 0;
  long long changed = 0;
  bool operator==(const FileStamp&) const = default;
};

bool readStamp(HANDLE handle, FileStamp& stamp) {
  FILE_BASIC_INFO times;
  LARGE_INTEGER size;
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof times) ||
      !GetFileSizeEx(handle, &size)) {
    return false;
  }
  stamp.size = size.QuadPart;
  stamp.written = times.LastWriteTime.QuadPart;
  stamp.changed = times.ChangeTime.QuadPart;
  return true;
}

class Win32InputFile : public InputFile {
 public:
  Win32InputFile(HANDLE handle, const FileStamp& atOpen) : handle_(handle), atOpen_(atOpen) {}
  ~Win32InputFile() override { CloseHandle(handle_); }
  Win32InputFile(const Win32InputFile&) = delete;
  Win32InputFile& operator=(const Win32InputFile&) = delete;

  // read goes on from its own offset rather than from the file pointer,
  // which each read at an offset moves on this synchronous handle.
  std::size_t read(char* buffer, std::size_t size, std::error_code& error) override {
    const std::size_t got = readAt(static_cast<std::uint64_t>(position_), buffer, size, error);
    position_ += static_cast<long long>(got);
    return got;
  }
  std::optional<std::uint64_t> sizeHint() const override {
    return static_cast<std::uint64_t>(atOpen_.size);
  }
  bool readsAtOffsets() const override { return true; }
  // ReadFile with the offset in an OVERLAPPED. The handle is synchronous, so
  // the read also moves the file pointer (read never uses it), and the
  // system takes the reads of several threads one after another; each still
  // gets the bytes at its own offset.
  // No byte past the size at opening is read: what is appended meanwhile
  // is a change, which changeSinceOpening tells.
  std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t size,
                     std::error_code& error) const override {
    const std::uint64_t end = static_cast<std::uint64_t>(atOpen_.size);
    size = static_cast<std::size_t>(std::min<std::uint64_t>(size, end - std::min(offset, end)));
    if (size == 0) return 0;
    const std::size_t got = readFileAt(offset, buffer, size, error);
    if (got == 0 && !error) error = FileError::shrank;
    return got;
  }
  // One byte read past the size at opening tells a file that holds more
  // than its size said.
  std::error_code changeSinceOpening() const override {
    FileStamp now;
    if (!readStamp(handle_, now)) return lastError();
    if (now != atOpen_) return FileError::changed;
    std::error_code error;
    char past;
    const std::size_t got = readFileAt(static_cast<std::uint64_t>(atOpen_.size), &past, 1, error);
    if (error) return error;
    return got > 0 ? make_error_code(FileError::changed) : std::error_code();
  }

 private:
  // Up to `size` bytes at `offset`; 0 at or past the end (where a read at
  // an offset fails with ERROR_HANDLE_EOF) and on an error, which sets
  // `error`.
  std::size_t readFileAt(std::uint64_t offset, char* buffer, std::size_t size,
                         std::error_code& error) const {
    const DWORD wanted = static_cast<DWORD>(
        std::min<std::size_t>(size, std::numeric_limits<DWORD>::max()));
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (!ReadFile(handle_, buffer, wanted, &got, &at)) {
      if (GetLastError() != ERROR_HANDLE_EOF) error = lastError();
      return 0;
    }
    return got;
  }

  HANDLE handle_;
  FileStamp atOpen_;
  long long position_ = 0;
};

class Win32OutputFile : public OutputFile {
 public:
  Win32OutputFile(HANDLE handle, std::u16string newPath, std::u16string path)
      : handle_(handle), newPath_(std::move(newPath)), path_(std::move(path)) {}
  ~Win32OutputFile() override {
    if (isOpenHandle(handle_)) CloseHandle(handle_);
    if (!committed_) DeleteFileW(nativePath(newPath_));
  }
  Win32OutputFile(const Win32OutputFile&) = delete;
  Win32OutputFile& operator=(const Win32OutputFile&) = delete;

  std::error_code write(const char* data, std::size_t size) override {
    while (size > 0) {
      const DWORD piece = static_cast<DWORD>(
          std::min<std::size_t>(size, std::numeric_limits<DWORD>::max()));
      DWORD written = 0;
      if (!WriteFile(handle_, data, piece, &written, nullptr)) return lastError();
      if (written == 0) return std::error_code(ERROR_DISK_FULL, std::system_category());
      data += written;
      size -= written;
    }
    return {};
  }

  std::error_code commit() override {
    std::error_code error;
    if (!FlushFileBuffers(handle_)) error = lastError();
    if (!CloseHandle(handle_) && !error) error = lastError();
    handle_ = INVALID_HANDLE_VALUE;
    if (error) return error;
    // A read-only include stays, as CreateFileW refuses to open it for
    // writing. Windows' move refuses it too, but Wine's does not.
    if (isReadOnly(path_)) return FileError::readOnly;
    // An earlier include is replaced so that it keeps its attributes and
    // ACL; a new one is moved into place. Either fails, leaving the target
    // as it was, when another process holds the target open.
    const DWORD attributes = GetFileAttributesW(nativePath(path_));
    const bool replaces =
        attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (replaces) {
      // Another process that holds the include open refuses the
      // replacement; asked first, because a ReplaceFileW that fails part way
      // may leave a file of its own behind (Wine's does).
      HANDLE probe = CreateFileW(nativePath(path_), DELETE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
      if (!isOpenHandle(probe)) return lastError();
      CloseHandle(probe);
      if (!ReplaceFileW(nativePath(path_), nativePath(newPath_), nullptr,
                        REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        return lastError();
      }
    } else if (!MoveFileExW(nativePath(newPath_), nativePath(path_),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return lastError();
    }
    committed_ = true;
    return {};
  }

 private:
  HANDLE handle_;
  std::u16string newPath_;
  std::u16string path_;
  bool committed_ = false;
};

// Creates a file as the text files have always done: CREATE_ALWAYS, and if
// that fails, TRUNCATE_EXISTING with write access alone.
HANDLE createEmptyFile(const std::u16string& path) {
  HANDLE handle = CreateFileW(nativePath(path), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    handle = CreateFileW(nativePath(path), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, 0,
                         nullptr);
  }
  return handle;
}

// A name for the new file beside `path` that no file has yet
// (windowsReplacementPath). Empty text when the folder is missing or cannot
// be looked into.
std::u16string newFileBeside(const std::u16string& path) {
  static unsigned long serial = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::u16string candidate = windowsReplacementPath(path, GetCurrentProcessId(), serial++);
    if (GetFileAttributesW(nativePath(candidate)) != INVALID_FILE_ATTRIBUTES) continue;
    if (GetLastError() != ERROR_FILE_NOT_FOUND) break;
    return candidate;
  }
  return std::u16string();
}

class Win32FileSystem : public FileSystem {
 public:
  std::unique_ptr<InputFile> openForReading(const std::u16string& path,
                                            std::error_code& error) override {
    // A folder cannot be opened this way (it needs FILE_FLAG_BACKUP_SEMANTICS).
    HANDLE handle = CreateFileW(nativePath(path), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!isOpenHandle(handle)) {
      error = lastError();
      return nullptr;
    }
    // A device or pipe has no size and would read without end.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
      CloseHandle(handle);
      error = FileError::notRegularFile;
      return nullptr;
    }
    FileStamp stamp;
    if (!readStamp(handle, stamp)) {
      error = lastError();
      CloseHandle(handle);
      return nullptr;
    }
    return std::make_unique<Win32InputFile>(handle, stamp);
  }

  std::unique_ptr<OutputFile> createReplacement(const std::u16string& path,
                                                std::error_code& error) override {
    if (path.empty()) {
      error = std::error_code(ERROR_PATH_NOT_FOUND, std::system_category());
      return nullptr;
    }
    if (isReadOnly(path)) {
      error = FileError::readOnly;
      return nullptr;
    }
    std::u16string newPath = newFileBeside(path);
    if (newPath.empty()) {
      error = lastError();
      if (!error) error = std::error_code(ERROR_FILE_EXISTS, std::system_category());
      return nullptr;
    }
    HANDLE handle = createEmptyFile(newPath);
    if (!isOpenHandle(handle)) {
      error = lastError();
      return nullptr;
    }
    return std::make_unique<Win32OutputFile>(handle, std::move(newPath), path);
  }

  bool isSameFile(const std::u16string& a, const std::u16string& b,
                  std::error_code& error) override {
    BY_HANDLE_FILE_INFORMATION ia, ib;
    if (!fileIdentity(a, ia) || !fileIdentity(b, ib)) {
      // Nothing at a path is no file.
      const DWORD cause = GetLastError();
      if (cause != ERROR_FILE_NOT_FOUND && cause != ERROR_PATH_NOT_FOUND) error = lastError();
      return false;
    }
    return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
  }

  PathStyle pathStyle() const override { return PathStyle::windows; }

 private:
  // The volume and file index of an existing file or folder, read through a
  // handle that asks for no access and shares everything, so that it works
  // on files that others hold open.
  static bool fileIdentity(const std::u16string& path, BY_HANDLE_FILE_INFORMATION& info) {
    HANDLE handle = CreateFileW(nativePath(path), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (!isOpenHandle(handle)) return false;
    const bool known = GetFileInformationByHandle(handle, &info) != 0;
    const DWORD cause = GetLastError();
    CloseHandle(handle);
    SetLastError(cause);
    return known;
  }
};

}  // namespace

FileSystem& realFileSystem() {
  static Win32FileSystem fileSystem;
  return fileSystem;
}

}  // namespace ostrafel
