#include <string>
#include <vector>

#include "run/command_line.h"
#include "textio/native_text.h"

int main(int argc, char** argv) {
  std::vector<std::u16string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(ostrafel::fromNative(argv[i]));
  return ostrafel::runProgram(arguments, ostrafel::realFileSystem(), ostrafel::standardConsole(),
                              ostrafel::createPlatformDialogs);
}
