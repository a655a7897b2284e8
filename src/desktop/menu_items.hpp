#pragma once

#include <memory>
#include <vector>

#include "desktop/app.hpp"

namespace vemra::desktop {

// The items of a new menu as the backend's own kind of item; an item another
// backend made, or one that already belongs to a menu, is refused.
template <class Item, class InMenu>
Result<std::vector<std::shared_ptr<Item>>> items_for_new_menu(
    const std::vector<std::shared_ptr<MenuItem>>& items, InMenu in_menu) {
  std::vector<std::shared_ptr<Item>> own;
  for (const auto& item : items) {
    auto backend_item = std::dynamic_pointer_cast<Item>(item);
    if (!backend_item) return Error{"the menu item was not made by this application"};
    if (in_menu(*backend_item)) {
      return Error{"the menu item \"" + backend_item->id() + "\" already belongs to a menu"};
    }
    own.push_back(std::move(backend_item));
  }
  return own;
}

}  // namespace vemra::desktop
