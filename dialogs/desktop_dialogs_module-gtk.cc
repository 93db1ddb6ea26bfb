// The entry of the loadable module that holds the GTK dialogs, so that only
// the dialog run loads GTK (see platform_dialogs-posix.cc).
#include "dialogs/desktop_dialogs.h"
#include "dialogs/desktop_dialogs_module.h"

extern "C" __attribute__((visibility("default"))) ostrafel::UserDialogs* ostrafel_desktop_dialogs_v1(
    ostrafel::UserDialogs* fallback) {
  return new ostrafel::DesktopDialogs(std::unique_ptr<ostrafel::UserDialogs>(fallback));
}
