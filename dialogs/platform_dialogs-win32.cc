// The Windows common dialogs: GetOpenFileNameW for the file and MessageBoxW
// for the messages, owned by the foreground window when it is ours.
#include "dialogs/user_dialogs.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <objbase.h>

#include <new>

#include "dialogs/file_dialog_setup.h"

namespace ostrafel {
namespace {

const wchar_t* wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

// The foreground window when this process owns it; otherwise none, and the
// dialog has no owner.
HWND findOwnerWindow() {
  HWND foreground = GetForegroundWindow();
  if (foreground == nullptr) return nullptr;
  DWORD process = 0;
  GetWindowThreadProcessId(foreground, &process);
  return process == GetCurrentProcessId() ? foreground : nullptr;
}

class Win32Dialogs : public UserDialogs {
 public:
  void initDialogs() override {
    INITCOMMONCONTROLSEX classes;
    classes.dwSize = sizeof(classes);
    classes.dwICC = ICC_TAB_CLASSES | ICC_HOTKEY_CLASS | ICC_DATE_CLASSES | ICC_USEREX_CLASSES |
                    ICC_INTERNET_CLASSES;
    InitCommonControlsEx(&classes);
    // Kept for the whole process: the file dialog's shell parts need COM.
    CoInitialize(nullptr);
  }

  std::u16string chooseInputFile(const std::u16string& title, const std::u16string& defaultFile,
                                 const std::u16string& filter, int filterPosition) override {
    try {
      const std::u16string filterList = windowsFilterList(filter);

      const InitialFile initial = initialFile(defaultFile);
      std::u16string nameBuffer(kFileNameBufferSize, u'\0');
      nameBuffer.replace(0, initial.name.size(), initial.name);
      nameBuffer.resize(kFileNameBufferSize);

      OPENFILENAMEW dialog = {};
      dialog.lStructSize = sizeof(dialog);
      dialog.hwndOwner = findOwnerWindow();
      dialog.lpstrFilter = wide(filterList);
      dialog.nFilterIndex = static_cast<DWORD>(filterPosition + 1);
      dialog.lpstrFile = reinterpret_cast<wchar_t*>(nameBuffer.data());
      dialog.nMaxFile = static_cast<DWORD>(kFileNameBufferSize);
      dialog.lpstrInitialDir = initial.folder.empty() ? nullptr : wide(initial.folder);
      dialog.lpstrTitle = wide(title);
      dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
      if (!GetOpenFileNameW(&dialog)) return std::u16string();  // cancel or failure
      return std::u16string(nameBuffer.c_str());
    } catch (const std::bad_alloc&) {
      return std::u16string();
    }
  }

  // A "\r" alone breaks the line in the box as it is, so the text goes in
  // unchanged.
  void showMessage(const std::u16string& title, const std::u16string& text) override {
    MessageBoxW(findOwnerWindow(), wide(text), wide(title), MB_OK);
  }
};

}  // namespace

std::unique_ptr<UserDialogs> createPlatformDialogs() { return std::make_unique<Win32Dialogs>(); }

}  // namespace ostrafel
