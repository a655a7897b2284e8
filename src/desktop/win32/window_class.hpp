#pragma once

#include <windows.h>

namespace vemra::desktop::win32 {

// Registers a window class of this module once (later calls find it
// registered) and gives its name. Its windows keep the object given to
// create_window in their user data, where `procedure` finds it.
const wchar_t* register_window_class(const wchar_t* name, WNDPROC procedure);

// Creates a window whose user data holds `owner` from its first message on.
HWND create_owned_window(DWORD ex_style, const wchar_t* class_name, const wchar_t* title,
                         DWORD style, int x, int y, int width, int height, HWND parent,
                         void* owner);

// The object a window of these classes was created with; null before it is set.
template <typename T>
T* window_owner(HWND window) {
  return reinterpret_cast<T*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// For a window procedure: stores the creation parameter on WM_NCCREATE.
void keep_window_owner(HWND window, UINT message, LPARAM lparam);

}  // namespace vemra::desktop::win32
