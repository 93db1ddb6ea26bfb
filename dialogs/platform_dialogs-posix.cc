// On a Linux desktop the dialogs are GTK's, in a module of their own that is
// loaded only here, for the dialog run: a run with named files loads no GTK
// library. Without the module, or when it cannot be loaded (GTK missing),
// the terminal dialogs answer, as they do where GTK cannot start.
#include <dlfcn.h>
#include <unistd.h>

#include <string>

#include "dialogs/desktop_dialogs_module.h"
#include "dialogs/terminal_dialogs.h"
#include "console/console.h"
#include "text/native_text.h"

namespace ostrafel {
namespace {

// The folder of the running executable, with its trailing "/"; empty when
// it cannot be told.
std::string executableFolder() {
  std::string path(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return std::string();
  path.resize(static_cast<std::size_t>(length));
  return path.substr(0, path.rfind('/') + 1);
}

DesktopDialogsEntry loadDesktopDialogs() {
  const std::string folder = executableFolder();
  if (folder.empty()) return nullptr;
  const std::string module = folder + kDesktopDialogsModule;
  // Never unloaded: the dialogs it makes live until the program ends.
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // Said on standard error, so that a desktop launch that shows nothing
    // leaves its cause where a log of it looks.
    const char* cause = dlerror();
    standardConsole().write(ConsoleStream::error,
                            u"ostrafel: the desktop dialogs cannot be loaded: " +
                                fromNative(cause != nullptr ? cause : "unknown cause") +
                                u"; asking on the terminal\n");
    return nullptr;
  }
  return reinterpret_cast<DesktopDialogsEntry>(dlsym(handle, kDesktopDialogsEntry));
}

}  // namespace

std::unique_ptr<UserDialogs> createPlatformDialogs() {
  auto terminal = std::make_unique<TerminalDialogs>(standardConsole());
  if (const DesktopDialogsEntry create = loadDesktopDialogs()) {
    if (UserDialogs* desktop = create(terminal.get())) {
      terminal.release();  // the desktop dialogs own it now
      return std::unique_ptr<UserDialogs>(desktop);
    }
  }
  return terminal;
}

}  // namespace ostrafel
