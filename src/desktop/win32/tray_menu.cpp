/*
 * Builds a popup menu from its items, one string entry each, grayed when disabled, with commands
 * counting up from 1. It also maps a returned command back to its item's id.
 */
#include "desktop/win32/tray_menu.hpp"

#include <utility>

#include "os/win32/wide_text.hpp"

namespace vemra::desktop::win32 {

Win32TrayMenu::Win32TrayMenu(std::vector<std::shared_ptr<Win32TrayMenuItem>> items)
    : menu_(CreatePopupMenu()), items_(std::move(items)) {
  // Commands start at 1 because 0 is what a dismissed menu returns.
  UINT command = 1;
  for (const auto& item : items_) {
    const UINT flags = MF_STRING | (item->spec().enabled ? MF_ENABLED : MF_GRAYED);
    AppendMenuW(menu_, flags, command++, os::win32::widen(item->spec().text).c_str());
  }
}

Win32TrayMenu::~Win32TrayMenu() {
  if (menu_ != nullptr) DestroyMenu(menu_);
}

std::string Win32TrayMenu::item_id(UINT command) const {
  if (command == 0 || command > items_.size()) return {};
  return items_[command - 1]->id();
}

}  // namespace vemra::desktop::win32
