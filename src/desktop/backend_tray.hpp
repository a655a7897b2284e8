#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "desktop/app.hpp"

namespace vemra::desktop {

class DesktopApp;

// Whether width × height RGBA pixels fill exactly `bytes` bytes, with at least one pixel.
inline bool pixels_fill(std::uint32_t width, std::uint32_t height, std::size_t bytes) {
  return width != 0 && height != 0 && bytes == static_cast<std::size_t>(width) * height * 4;
}

// A menu item as a backend makes it. The portable layer notes the application
// that made it and the menu that holds it.
class BackendMenuItem : public MenuItem {
 public:
  explicit BackendMenuItem(MenuItemSpec spec) : spec_(std::move(spec)) {}
  std::string id() const final { return spec_.id; }
  const MenuItemSpec& spec() const { return spec_; }

 private:
  friend class DesktopApp;
  MenuItemSpec spec_;
  const DesktopApp* maker_ = nullptr;
  std::weak_ptr<Menu> menu_;  // set while a menu holds the item
};

// The items the portable layer vetted for a new menu, as the backend's own kind.
template <class Item>
std::vector<std::shared_ptr<Item>> items_as(
    const std::vector<std::shared_ptr<BackendMenuItem>>& items) {
  std::vector<std::shared_ptr<Item>> own;
  own.reserve(items.size());
  for (const auto& item : items) own.push_back(std::static_pointer_cast<Item>(item));
  return own;
}

// A menu as a backend makes it, from items the portable layer has vetted.
class BackendMenu : public Menu {
 private:
  friend class DesktopApp;
  const DesktopApp* maker_ = nullptr;
};

// What the user did on a tray icon that may open its menu.
enum class MenuGesture {
  primary,    // the left button released, or the icon chosen from the keyboard
  secondary,  // the right button released, or the context-menu key
};

// A tray icon as a backend makes it, from a spec the portable layer has vetted
// (its menu, when it has one, is the backend's own). The portable part keeps
// the spec, checks new images, decides which gestures open the menu and calls
// the handlers; the backend shows the icon and reports what happens to it.
class BackendTrayIcon : public TrayIcon {
 public:
  BackendTrayIcon(App& app, TrayIconSpec spec) : app_(app), spec_(std::move(spec)) {}

  std::string id() const final { return spec_.id; }
  Status set_image(const Image& image) final;

 protected:
  const TrayIconSpec& spec() const { return spec_; }
  // The pointer did something on the icon; the event's id is filled in here.
  void report(TrayEvent event);
  // Whether the gesture opens the icon's menu; false for an icon without one.
  bool opens_menu(MenuGesture gesture) const;
  // The user chose the menu item of `id`.
  void menu_item_chosen(const std::string& id);

  // Shows `image`, whose pixels fill its size.
  virtual Status set_image_impl(const Image& image) = 0;

 private:
  App& app_;
  TrayIconSpec spec_;
};

// The refusal of an image with no pixels or pixels that disagree with its
// size; success for any other.
Status check_tray_image(const Image& image);

}  // namespace vemra::desktop
