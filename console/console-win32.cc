// The standard streams on Windows. The program is a GUI program, so it has a
// console only when it borrows one: a stream that the parent redirected is
// used as it is; otherwise the first use attaches to the parent's console, if
// there is one (AttachConsole(ATTACH_PARENT_PROCESS)). Text goes to a console
// with WriteConsoleW, so that any character shows as itself; to a file or
// pipe as UTF-8 bytes with CR LF line ends, the form Windows tools expect.
#include "console/console.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

#include "console/console_text.h"
#include "text/native_text.h"

namespace ostrafel {
namespace {

// A handle that leads somewhere: a GUI process may hold none, or one that is
// not open in it (of a console it does not have).
bool isUsable(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  SetLastError(NO_ERROR);
  return GetFileType(handle) != FILE_TYPE_UNKNOWN || GetLastError() == NO_ERROR;
}

bool isConsole(HANDLE handle) {
  DWORD mode;
  return GetConsoleMode(handle, &mode) != 0;
}

class Win32Console : public Console {
 public:
  bool readLine(std::u16string& line) override {
    HANDLE in = stream(STD_INPUT_HANDLE, L"CONIN$");
    if (!isUsable(in)) return false;
    std::u16string text;
    bool gotAny = false;
    if (isConsole(in)) {
      wchar_t c;
      DWORD got;
      while (ReadConsoleW(in, &c, 1, &got, nullptr) && got == 1) {
        gotAny = true;
        if (c == L'\n') break;
        text.push_back(static_cast<char16_t>(c));
      }
    } else {
      std::string bytes;
      char c;
      DWORD got;
      while (ReadFile(in, &c, 1, &got, nullptr) && got == 1) {
        gotAny = true;
        if (c == '\n') break;
        bytes.push_back(c);
      }
      text = fromNative(bytes);
    }
    if (!gotAny) return false;
    if (!text.empty() && text.back() == u'\r') text.pop_back();
    line = std::move(text);
    return true;
  }

  void write(ConsoleStream which, std::u16string_view text) override {
    HANDLE out = which == ConsoleStream::error ? stream(STD_ERROR_HANDLE, L"CONOUT$")
                                               : stream(STD_OUTPUT_HANDLE, L"CONOUT$");
    if (!isUsable(out)) return;  // started without any console: nowhere to print
    const std::u16string lines = withCrLfLineEnds(text);
    bool written = true;
    if (isConsole(out)) {
      const auto* wide = reinterpret_cast<const wchar_t*>(lines.data());
      DWORD left = static_cast<DWORD>(lines.size());
      DWORD count = 0;
      while (left > 0 && (written = WriteConsoleW(out, wide, left, &count, nullptr) && count > 0)) {
        wide += count;
        left -= count;
      }
    } else {
      const std::string bytes = toNative(lines);
      const char* data = bytes.data();
      DWORD left = static_cast<DWORD>(bytes.size());
      DWORD count = 0;
      while (left > 0 && (written = WriteFile(out, data, left, &count, nullptr) && count > 0)) {
        data += count;
        left -= count;
      }
    }
    std::error_code& failed = which == ConsoleStream::error ? errorFailed_ : outputFailed_;
    if (!written && !failed) {
      const DWORD code = GetLastError();
      if (code == ERROR_NO_DATA || code == ERROR_BROKEN_PIPE) {
        // A pipe whose reader has gone: the EPIPE of Windows.
        failed = std::make_error_code(std::errc::broken_pipe);
      } else {
        failed = std::error_code(static_cast<int>(code == 0 ? ERROR_WRITE_FAULT : code),
                                 std::system_category());
      }
    }
  }

  std::error_code writeError(ConsoleStream which) const override {
    return which == ConsoleStream::error ? errorFailed_ : outputFailed_;
  }

  // A usable standard output or error, or the parent's console.
  bool reachesUser() {
    return isUsable(GetStdHandle(STD_OUTPUT_HANDLE)) || isUsable(GetStdHandle(STD_ERROR_HANDLE)) ||
           attachToParent();
  }

 private:
  // Attaches to the parent's console on the first call only: a second
  // AttachConsole would fail, as the process has a console by then.
  bool attachToParent() {
    if (!attachTried_) {
      attachTried_ = true;
      attached_ = AttachConsole(ATTACH_PARENT_PROCESS) != 0;
    }
    return attached_;
  }

  // The process's standard handle `id`, or else the named device of the
  // parent's console once this process has attached to it.
  HANDLE stream(DWORD id, const wchar_t* device) {
    HANDLE handle = GetStdHandle(id);
    if (isUsable(handle)) return handle;
    if (!attachToParent()) return INVALID_HANDLE_VALUE;
    handle = CreateFileW(device, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
    if (isUsable(handle)) SetStdHandle(id, handle);
    return handle;
  }

  std::error_code outputFailed_;
  std::error_code errorFailed_;
  bool attachTried_ = false;
  bool attached_ = false;
};

Win32Console& win32Console() {
  static Win32Console console;
  return console;
}

}  // namespace

Console& standardConsole() { return win32Console(); }

bool standardConsoleReachesUser() { return win32Console().reachesUser(); }

}  // namespace ostrafel
