#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "desktop/backend_tray.hpp"

namespace vemra::desktop::win32 {

class Win32TrayMenuItem final : public BackendMenuItem {
 public:
  explicit Win32TrayMenuItem(const MenuItemSpec& spec) : BackendMenuItem(spec) {}
};

// A popup menu; the command of the n-th item is n.
class Win32TrayMenu final : public BackendMenu {
 public:
  explicit Win32TrayMenu(std::vector<std::shared_ptr<Win32TrayMenuItem>> items);
  ~Win32TrayMenu() override;
  Win32TrayMenu(const Win32TrayMenu&) = delete;
  Win32TrayMenu& operator=(const Win32TrayMenu&) = delete;

  HMENU handle() const { return menu_; }
  // The id of the item of a command the menu answered with; empty for none.
  std::string item_id(UINT command) const;

 private:
  HMENU menu_;
  std::vector<std::shared_ptr<Win32TrayMenuItem>> items_;
};

}  // namespace vemra::desktop::win32
