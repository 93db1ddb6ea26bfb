// The Windows program's entry. Without arguments it is the dialog run and
// exits 0; with arguments, the command line, which prints to the console it
// was started from (or shows message boxes when there is none) and sets the
// exit code.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>

#include <exception>
#include <new>
#include <string>
#include <vector>

#include "dialogs/user_dialogs.h"
#include "run/command_line.h"
#include "run/file_names.h"
#include "console/console.h"
#include "files/file_system.h"
#include "text/native_text.h"

namespace {

// The last word on a fault that escaped runProgram, which reports its own:
// printed where the run prints, otherwise in a message box.
int reportFault(bool printed, const std::u16string& text) {
  if (printed) {
    ostrafel::standardConsole().write(ostrafel::ConsoleStream::error, text + u"\n");
  } else {
    MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(text.c_str()), L"Info:",
                MB_OK | MB_ICONERROR);
  }
  return ostrafel::kExitFailure;
}

// The program's own path, by which a copy named for POV-Ray 3.7 is told;
// empty where Windows cannot give it.
std::u16string programPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::u16string();
    if (length < path.size()) return std::u16string(reinterpret_cast<const char16_t*>(path.data()), length);
    if (path.size() >= 32768) return std::u16string();
    path.resize(path.size() * 2);
  }
}

int run(const std::vector<std::u16string>& arguments, ostrafel::PointArrayForm form) {
  // Started with files but nowhere to print (from Explorer, "Open with", a
  // shortcut): each file's message in a box instead. Asked only for the
  // command line, so that the dialog run never attaches to a console.
  const bool printed = !arguments.empty() && ostrafel::standardConsoleReachesUser();
  try {
    return ostrafel::runProgram(arguments, ostrafel::realFileSystem(), ostrafel::standardConsole(),
                                ostrafel::createPlatformDialogs,
                                arguments.empty() || printed ? ostrafel::FileMessages::printed
                                                             : ostrafel::FileMessages::shownInDialogs,
                                form);
  } catch (const std::bad_alloc&) {
    return reportFault(printed, u"ostrafel: out of memory");
  } catch (const std::exception& error) {
    return reportFault(printed, u"ostrafel: internal error: " + ostrafel::fromNative(error.what()));
  } catch (...) {
    return reportFault(printed, u"ostrafel: internal error: an exception of unknown type");
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int /*show*/) {
  std::vector<std::u16string> arguments;
  int count = 0;
  if (wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 1; i < count; ++i) {
      arguments.emplace_back(reinterpret_cast<const char16_t*>(words[i]));
    }
    LocalFree(words);
  }
  // ostrafel-povray37.exe, a copy of the program, writes the includes of
  // --povray 3.7: the one way to choose that form for the dialog run and
  // for files dropped onto the program, where no option can be given.
  const bool povray37 = ostrafel::namesPovray37Program(programPath(), ostrafel::PathStyle::windows);
  return run(arguments, povray37 ? ostrafel::PointArrayForm::vectorsOnly : ostrafel::PointArrayForm::mixed);
}
