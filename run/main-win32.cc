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
#include "textio/console.h"
#include "textio/file_system.h"
#include "textio/native_text.h"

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

int run(const std::vector<std::u16string>& arguments) {
  // Started with files but nowhere to print (from Explorer, "Open with", a
  // shortcut): each file's message in a box instead. Asked only for the
  // command line, so that the dialog run never attaches to a console.
  const bool printed = !arguments.empty() && ostrafel::standardConsoleReachesUser();
  try {
    return ostrafel::runProgram(arguments, ostrafel::realFileSystem(), ostrafel::standardConsole(),
                                ostrafel::createPlatformDialogs,
                                arguments.empty() || printed ? ostrafel::FileMessages::printed
                                                             : ostrafel::FileMessages::shownInDialogs);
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
  return run(arguments);
}
