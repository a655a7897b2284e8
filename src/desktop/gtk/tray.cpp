#include "desktop/gtk/tray.hpp"

namespace vemra::desktop::gtk {

Result<std::shared_ptr<MenuItem>> TrayRegistry::create_menu_item(const MenuItemSpec&) {
  return Error{"tray menus are not available"};
}

Result<std::shared_ptr<Menu>> TrayRegistry::create_menu(const std::vector<std::shared_ptr<MenuItem>>&) {
  return Error{"tray menus are not available"};
}

Result<std::shared_ptr<TrayIcon>> TrayRegistry::create_tray_icon(App&, TrayIconSpec) {
  return Error{"tray icons are not available"};
}

std::shared_ptr<TrayIcon> TrayRegistry::find(const std::string& id) const {
  auto it = icons_.find(id);
  return it == icons_.end() ? nullptr : it->second;
}

}  // namespace vemra::desktop::gtk
