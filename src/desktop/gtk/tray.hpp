#pragma once

#include <memory>
#include <vector>

#include "desktop/backend_tray.hpp"

namespace vemra::desktop::gtk {

// Tray icons and their menus: status icons docked in the desktop's tray host
// (XEmbed), from what the portable layer has vetted. Main thread only.
Result<std::shared_ptr<BackendMenuItem>> create_menu_item(const MenuItemSpec& spec);
// `items` were made by create_menu_item.
Result<std::shared_ptr<BackendMenu>> create_menu(
    const std::vector<std::shared_ptr<BackendMenuItem>>& items);
// The icon's handlers are called with `app`; its menu, if any, was made by create_menu.
Result<std::shared_ptr<BackendTrayIcon>> create_tray_icon(App& app, TrayIconSpec spec);

}  // namespace vemra::desktop::gtk
