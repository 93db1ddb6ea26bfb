// Where the program finds the module of the desktop dialogs and what it
// calls in it.
#ifndef OSTRAFEL_DIALOGS_DESKTOP_DIALOGS_MODULE_H_
#define OSTRAFEL_DIALOGS_DESKTOP_DIALOGS_MODULE_H_

#include "dialogs/user_dialogs.h"

namespace ostrafel {

// The module's path relative to the folder of the executable: the same in
// the build folder (run/ostrafel, lib/ostrafel/) and once installed
// (bin/ostrafel, lib/ostrafel/).
inline constexpr char kDesktopDialogsModule[] = "../lib/ostrafel/libostrafel_gtk.so";

// The module's entry: takes ownership of `fallback`, the dialogs that answer
// where the desktop's cannot start, and gives new desktop dialogs. The name
// carries the version of this interface.
inline constexpr char kDesktopDialogsEntry[] = "ostrafel_desktop_dialogs_v1";
using DesktopDialogsEntry = UserDialogs* (*)(UserDialogs* fallback);

}  // namespace ostrafel

#endif  // OSTRAFEL_DIALOGS_DESKTOP_DIALOGS_MODULE_H_
