// A test tool that starts the program the way a Windows user's shell does,
// so that the Windows stage can check where its messages go. Neither way
// hands the child any standard handle (nothing inherited, no
// STARTF_USESTDHANDLES).
//
//   start_child detached PROGRAM ARGS...
//       as Explorer does for a file dropped on the program: the child has
//       no console, and this tool (a GUI program without one) none for it
//       to attach to
//   start_child console PROGRAM ARGS...
//       as from cmd.exe: this tool opens a console of its own, the child
//       may attach to it; afterwards the console's lines, without their
//       trailing spaces, go to this tool's standard output as UTF-8
//
// Waits for the child and exits with its exit code; 255 when it cannot be
// started.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

// This process's command line without its first `words` words, as given.
const wchar_t* commandLineAfter(int words) {
  const wchar_t* rest = GetCommandLineW();
  for (int i = 0; i < words; ++i) {
    if (*rest == L'"') {
      ++rest;
      while (*rest != L'\0' && *rest != L'"') ++rest;
      if (*rest == L'"') ++rest;
    } else {
      while (*rest != L'\0' && *rest != L' ' && *rest != L'\t') ++rest;
    }
    while (*rest == L' ' || *rest == L'\t') ++rest;
  }
  return rest;
}

std::string utf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  return bytes;
}

// The lines of this process's console up to its cursor.
std::wstring consoleLines() {
  HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (screen == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(screen, &info)) {
    return L"<no console>\n";
  }
  std::wstring lines;
  std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
  for (SHORT y = 0; y < info.dwCursorPosition.Y; ++y) {
    DWORD got = 0;
    ReadConsoleOutputCharacterW(screen, row.data(), static_cast<DWORD>(row.size()), COORD{0, y},
                                &got);
    std::wstring line = row.substr(0, got);
    while (!line.empty() && line.back() == L' ') line.pop_back();
    lines += line + L"\n";
  }
  CloseHandle(screen);
  return lines;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int /*show*/) {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr || count < 3) return 255;
  const std::wstring mode = words[1];
  LocalFree(words);
  if (mode != L"detached" && mode != L"console") return 255;

  FreeConsole();
  if (mode == L"console" && !AllocConsole()) return 255;
  std::wstring commandLine = commandLineAfter(2);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION child = {};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                      mode == L"detached" ? DETACHED_PROCESS : 0, nullptr, nullptr, &startup,
                      &child)) {
    return 255;
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD exitCode = 255;
  GetExitCodeProcess(child.hProcess, &exitCode);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);

  if (mode == L"console") {
    const std::string bytes = utf8(consoleLines());
    DWORD written = 0;
    WriteFile(output, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  }
  return static_cast<int>(exitCode);
}
