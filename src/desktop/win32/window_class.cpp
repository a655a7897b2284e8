#include "desktop/win32/window_class.hpp"

namespace vemra::desktop::win32 {

const wchar_t* register_window_class(const wchar_t* name, WNDPROC procedure) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExW(instance, name, &existing)) return name;
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  window_class.lpszClassName = name;
  RegisterClassExW(&window_class);
  return name;
}

HWND create_owned_window(DWORD ex_style, const wchar_t* class_name, const wchar_t* title,
                         DWORD style, int x, int y, int width, int height, HWND parent,
                         void* owner) {
  return CreateWindowExW(ex_style, class_name, title, style, x, y, width, height, parent, nullptr,
                         GetModuleHandleW(nullptr), owner);
}

void keep_window_owner(HWND window, UINT message, LPARAM lparam) {
  if (message != WM_NCCREATE) return;
  const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
}

}  // namespace vemra::desktop::win32
