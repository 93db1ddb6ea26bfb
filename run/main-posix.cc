#include <unistd.h>

#include <exception>
#include <new>
#include <string>
#include <vector>

#include "run/command_line.h"
#include "textio/native_text.h"

int main(int argc, char** argv) {
  try {
    std::vector<std::u16string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(ostrafel::fromNative(argv[i]));
    return ostrafel::runProgram(arguments, ostrafel::realFileSystem(),
                                ostrafel::standardConsole(), ostrafel::createPlatformDialogs);
  } catch (const std::bad_alloc&) {
    // Memory ran out outside a conversion, which reports its own: say so
    // without asking for more.
    static const char kMessage[] = "ostrafel: out of memory\n";
    (void)!::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    return ostrafel::kExitFailure;
  } catch (const std::exception& error) {
    // runProgram reports its own faults; this is one from before or after it.
    const std::string text = std::string("ostrafel: internal error: ") + error.what() + "\n";
    (void)!::write(STDERR_FILENO, text.data(), text.size());
    return ostrafel::kExitFailure;
  } catch (...) {
    static const char kMessage[] = "ostrafel: internal error: an exception of unknown type\n";
    (void)!::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    return ostrafel::kExitFailure;
  }
}
