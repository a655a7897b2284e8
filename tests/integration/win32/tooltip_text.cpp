// Prints the text of every tooltip shown on the desktop now, one a line.
// A tooltip of another program answers WM_GETTEXT with its current tool's text.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <string>

namespace {

BOOL CALLBACK print_shown_tooltip(HWND window, LPARAM) {
  wchar_t class_name[64] = {};
  GetClassNameW(window, class_name, 64);
  if (std::wstring(class_name) != TOOLTIPS_CLASSW || !IsWindowVisible(window)) return TRUE;
  wchar_t text[256] = {};
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_BLOCK, 2000,
                      &copied);
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(bytes > 0 ? bytes : 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), bytes, nullptr, nullptr);
  std::printf("%s\n", utf8.c_str());
  return TRUE;
}

}  // namespace

int main() {
  EnumWindows(&print_shown_tooltip, 0);
  return 0;
}
