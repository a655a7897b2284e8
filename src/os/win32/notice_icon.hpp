#pragma once

#include <windows.h>

namespace vemra::os::win32 {

// The notification-area icon (its owner window and id) from which desktop
// notices are shown. The program's tray icon names itself when the shell has
// taken it and withdraws before it goes; without one, notices fail.
void show_notices_from(HWND owner, UINT id);
void stop_showing_notices(HWND owner, UINT id);

}  // namespace vemra::os::win32
