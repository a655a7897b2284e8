#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "desktop/backend_tray.hpp"

namespace vemra::desktop::win32 {

// Notification-area icons and their popup menus, from what the portable layer
// has vetted. Main thread only.
Result<std::shared_ptr<BackendMenuItem>> create_menu_item(const MenuItemSpec& spec);
// `items` were made by create_menu_item.
Result<std::shared_ptr<BackendMenu>> create_menu(
    const std::vector<std::shared_ptr<BackendMenuItem>>& items);
// The icon's handlers are called with `app`; its menu, if any, was made by
// create_menu. `after_click` runs once the handler has seen a button released
// on the icon.
Result<std::shared_ptr<BackendTrayIcon>> create_tray_icon(App& app, TrayIconSpec spec,
                                                          std::function<void()> after_click);

// The shell's answer for the icon's rectangle, or else the rectangle of the
// window under the point where the icon was used, passing over tooltips and
// this program's own windows (the shell of Wine does not answer).
RECT tray_icon_rect(HWND owner, UINT id, POINT anchor);

}  // namespace vemra::desktop::win32
