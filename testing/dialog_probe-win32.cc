// A test tool for the dialogs of the Windows program, run in the same
// session as the program: it finds a dialog window by its title and prints
// what it shows, so that a test can check the texts exactly.
//
//   dialog_probe box TITLE      the text of a message box; then presses OK
//   dialog_probe chooser TITLE  the file dialog's type and name boxes
//   dialog_probe controls TITLE every control: id, class and text
//   dialog_probe comctl TITLE   the COMCTL32.dll that the dialog's process
//                               has loaded
//
// Each waits up to ten seconds for the window and exits 1 when it does not
// come. Texts go to standard output as UTF-8, unchanged (CRs included).
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <psapi.h>

#include <string>

namespace {

void print(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  DWORD written;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
            &written, nullptr);
}

HWND waitForDialog(const wchar_t* title) {
  for (int i = 0; i < 200; ++i) {
    if (HWND box = FindWindowW(L"#32770", title)) {
      if (IsWindowVisible(box)) return box;
    }
    Sleep(50);
  }
  return nullptr;
}

std::wstring itemText(HWND dialog, int id) {
  wchar_t text[4096] = {};
  GetDlgItemTextW(dialog, id, text, 4096);
  return text;
}

BOOL CALLBACK printControl(HWND control, LPARAM) {
  wchar_t className[256] = {};
  GetClassNameW(control, className, 256);
  wchar_t text[1024] = {};
  GetWindowTextW(control, text, 1024);
  print(std::to_wstring(GetDlgCtrlID(control)) + L" " + className + L" " + text + L"\n");
  return TRUE;
}

std::wstring loadedComctl(HWND window) {
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  HANDLE process =
      OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
  if (!process) return L"<cannot open the process>";
  HMODULE modules[1024];
  DWORD needed = 0;
  std::wstring found = L"<no COMCTL32.dll>";
  if (EnumProcessModules(process, modules, sizeof(modules), &needed)) {
    for (DWORD i = 0; i < needed / sizeof(HMODULE) && i < 1024; ++i) {
      wchar_t name[MAX_PATH] = {};
      GetModuleFileNameExW(process, modules[i], name, MAX_PATH);
      std::wstring path = name;
      const std::size_t slash = path.rfind(L'\\');
      const std::wstring file = slash == std::wstring::npos ? path : path.substr(slash + 1);
      if (CompareStringOrdinal(file.c_str(), -1, L"comctl32.dll", -1, TRUE) == CSTR_EQUAL) {
        found = path;
      }
    }
  }
  CloseHandle(process);
  return found;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    print(L"usage: dialog_probe box|chooser|controls|comctl TITLE\n");
    return 2;
  }
  const std::wstring mode = argv[1];
  HWND dialog = waitForDialog(argv[2]);
  if (!dialog) {
    print(L"no dialog titled " + std::wstring(argv[2]) + L"\n");
    return 1;
  }
  if (mode == L"box") {
    // A message box shows its text in the static control 0xFFFF.
    print(itemText(dialog, 0xFFFF));
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  } else if (mode == L"chooser") {
    // cmb1: the file types; cmb13 (edt1 in older dialogs): the file name.
    std::wstring name = itemText(dialog, 0x47C);
    if (name.empty()) name = itemText(dialog, 0x480);
    print(L"type: " + itemText(dialog, 0x470) + L"\nname: " + name + L"\n");
  } else if (mode == L"controls") {
    EnumChildWindows(dialog, printControl, 0);
  } else if (mode == L"comctl") {
    print(loadedComctl(dialog) + L"\n");
  } else {
    return 2;
  }
  return 0;
}
