// Opens a popup menu of the texts given, its top-left corner at X,Y, and ends
// when it closes: what a menu of those items looks like on this desktop.
// Usage: menu_reference.exe X Y TEXT...
#include <windows.h>
// After windows.h, which the shell header needs.
#include <shellapi.h>

#include <cstdlib>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc < 4) return 2;
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = instance;
  window_class.lpszClassName = L"MenuReferenceOwner";
  RegisterClassW(&window_class);
  HWND owner = CreateWindowExW(WS_EX_TOOLWINDOW, window_class.lpszClassName, L"", WS_POPUP, 0, 0, 0,
                               0, nullptr, nullptr, instance, nullptr);
  HMENU menu = CreatePopupMenu();
  for (int i = 3; i < argc; ++i) AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(i), argv[i]);
  SetForegroundWindow(owner);
  TrackPopupMenuEx(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, _wtoi(argv[1]),
                   _wtoi(argv[2]), owner, nullptr);
  DestroyMenu(menu);
  DestroyWindow(owner);
  LocalFree(argv);
  return 0;
}
