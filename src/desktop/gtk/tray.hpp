#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desktop/app.hpp"

namespace vemra::desktop::gtk {

// The tray icons and menus of the application: status icons docked in the
// desktop's tray host (XEmbed), with their menus. Main thread only.
class TrayRegistry {
 public:
  Result<std::shared_ptr<MenuItem>> create_menu_item(const MenuItemSpec& spec);
  Result<std::shared_ptr<Menu>> create_menu(const std::vector<std::shared_ptr<MenuItem>>& items);
  // Registers the icon under its id; an id already taken is refused.
  Result<std::shared_ptr<TrayIcon>> create_tray_icon(App& app, TrayIconSpec spec);
  std::shared_ptr<TrayIcon> find(const std::string& id) const;

 private:
  std::map<std::string, std::shared_ptr<TrayIcon>> icons_;
};

}  // namespace vemra::desktop::gtk
