// The program's entry, shared by every platform: with no arguments the
// dialog run, otherwise one conversion per file named on the command line.
#ifndef OSTRAFEL_RUN_COMMAND_LINE_H_
#define OSTRAFEL_RUN_COMMAND_LINE_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/user_dialogs.h"
#include "textio/console.h"
#include "textio/file_system.h"

namespace ostrafel {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // some file was not converted
inline constexpr int kExitUsage = 2;

// Runs the program for `arguments` (without the program's name) and gives
// the exit code. `platformDialogs` is called only for the dialog run.
int runProgram(const std::vector<std::u16string>& arguments, FileSystem& fileSystem,
               Console& console,
               const std::function<std::unique_ptr<UserDialogs>()>& platformDialogs);

}  // namespace ostrafel

#endif  // OSTRAFEL_RUN_COMMAND_LINE_H_
