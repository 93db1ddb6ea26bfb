// The program's entry, shared by every platform: with no arguments the
// dialog run, otherwise one conversion per file named on the command line.
#ifndef OSTRAFEL_RUN_COMMAND_LINE_H_
#define OSTRAFEL_RUN_COMMAND_LINE_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/user_dialogs.h"
#include "include_writer/include_writer.h"
#include "console/console.h"
#include "files/file_system.h"

namespace ostrafel {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // some file was not converted
inline constexpr int kExitUsage = 2;

// Where the command line puts each file's message.
enum class FileMessages {
  printed,         // its text on the console, failures on standard error
  shownInDialogs,  // title and text in the platform's message box, as the
                   // dialog run shows them: for a program with no console
};

// Runs the program for `arguments` (without the program's name) and gives
// the exit code. `platformDialogs` is called for the dialog run, and once
// for a command line whose file messages are shown in dialogs.
// `form` is the include's form where --povray does not choose one (the
// program's name may choose it: see namesPovray37Program).
int runProgram(const std::vector<std::u16string>& arguments, FileSystem& fileSystem,
               Console& console,
               const std::function<std::unique_ptr<UserDialogs>()>& platformDialogs,
               FileMessages fileMessages = FileMessages::printed,
               PointArrayForm form = PointArrayForm::mixed);

}  // namespace ostrafel

#endif  // OSTRAFEL_RUN_COMMAND_LINE_H_
