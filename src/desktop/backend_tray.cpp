#include "desktop/backend_tray.hpp"

#include <utility>

namespace vemra::desktop {

Status check_tray_image(const Image& image) {
  if (!pixels_fill(image.width, image.height, image.rgba.size())) {
    return Error{"the tray image has no pixels"};
  }
  return {};
}

Status BackendTrayIcon::set_image(const Image& image) {
  if (Status checked = check_tray_image(image); !checked) return checked;
  return set_image_impl(image);
}

void BackendTrayIcon::report(TrayEvent event) {
  event.id = spec_.id;
  if (spec_.on_tray_event) spec_.on_tray_event(app_, event);
}

bool BackendTrayIcon::opens_menu(MenuGesture gesture) const {
  if (!spec_.menu) return false;
  return gesture == MenuGesture::secondary || spec_.menu_on_left_click;
}

void BackendTrayIcon::menu_item_chosen(const std::string& id) {
  if (spec_.on_menu_event) spec_.on_menu_event(app_, id);
}

}  // namespace vemra::desktop
