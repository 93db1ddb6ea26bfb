// The Windows program's entry. Without arguments it is the dialog run and
// exits 0; with arguments, the command line, which prints to the console it
// was started from (or shows message boxes when there is none) and sets the
// exit code.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "dialogs/user_dialogs.h"
#include "run/command_line.h"
#include "textio/console.h"
#include "textio/file_system.h"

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
  // Started with files but nowhere to print (from Explorer, "Open with", a
  // shortcut): each file's message in a box instead. Asked only for the
  // command line, so that the dialog run never attaches to a console.
  const bool printed = arguments.empty() || ostrafel::standardConsoleReachesUser();
  return ostrafel::runProgram(arguments, ostrafel::realFileSystem(), ostrafel::standardConsole(),
                              ostrafel::createPlatformDialogs,
                              printed ? ostrafel::FileMessages::printed
                                      : ostrafel::FileMessages::shownInDialogs);
}
