// GtkStatusIcon is deprecated in GTK 3 but is what docks in an XEmbed tray host.
#define GDK_DISABLE_DEPRECATION_WARNINGS
#include "desktop/gtk/tray.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "desktop/gtk/pixbuf.hpp"
#include "desktop/gtk/tray_menu.hpp"
#include "os/linux/glib_owner.hpp"

namespace vemra::desktop::gtk {
namespace {

// The pixels fill the image's size, so only a size beyond GdkPixbuf's range fails.
constexpr const char* kNoPixbuf = "the tray image is too large to show";

GdkPixbuf* pixbuf_from_image(const Image& image) {
  return pixbuf_from_rgba(image.width, image.height, image.rgba);
}

MouseButton button_of(guint button) {
  switch (button) {
    case 1:
      return MouseButton::left;
    case 3:
      return MouseButton::right;
    default:
      return MouseButton::middle;
  }
}

// What releasing a button means for the icon's menu: the left button is the
// primary gesture, the right one the secondary; the middle one is neither.
std::optional<MenuGesture> menu_gesture_of(guint button) {
  if (button == 1) return MenuGesture::primary;
  if (button == 3) return MenuGesture::secondary;
  return std::nullopt;
}

class GtkTrayIcon final : public BackendTrayIcon {
 public:
  GtkTrayIcon(App& app, TrayIconSpec spec, std::shared_ptr<GtkTrayMenu> menu, GdkPixbuf* image)
      : BackendTrayIcon(app, std::move(spec)),
        menu_(std::move(menu)),
        icon_(gtk_status_icon_new_from_pixbuf(image)) {
    gtk_status_icon_set_tooltip_text(icon_.get(), this->spec().tooltip.c_str());
    gtk_status_icon_set_title(icon_.get(), this->spec().tooltip.c_str());
    g_signal_connect(icon_.get(), "button-press-event", G_CALLBACK(on_button), this);
    g_signal_connect(icon_.get(), "button-release-event", G_CALLBACK(on_button), this);
    if (menu_) {
      for (const auto& item : menu_->items()) {
        g_signal_connect(item->widget(), "activate", G_CALLBACK(on_item_activated), this);
      }
    }
    gtk_status_icon_set_visible(icon_.get(), TRUE);
  }

  ~GtkTrayIcon() override {
    if (menu_) {
      for (const auto& item : menu_->items()) {
        g_signal_handlers_disconnect_by_data(item->widget(), this);
      }
    }
    g_signal_handlers_disconnect_by_data(icon_.get(), this);
    gtk_status_icon_set_visible(icon_.get(), FALSE);
  }

  GtkTrayIcon(const GtkTrayIcon&) = delete;
  GtkTrayIcon& operator=(const GtkTrayIcon&) = delete;

  Status set_tooltip(const std::string& text) override {
    gtk_status_icon_set_tooltip_text(icon_.get(), text.c_str());
    gtk_status_icon_set_title(icon_.get(), text.c_str());
    return {};
  }

 protected:
  Status set_image_impl(const Image& image) override {
    g_autoptr(GdkPixbuf) pixbuf = pixbuf_from_image(image);
    if (pixbuf == nullptr) return Error{kNoPixbuf};
    gtk_status_icon_set_from_pixbuf(icon_.get(), pixbuf);
    return {};
  }

 private:
  // The icon's rectangle on the screen, in physical pixels.
  TrayIconRect rect(gint scale) const {
    GdkRectangle area{0, 0, 0, 0};
    GdkScreen* screen = nullptr;
    GtkOrientation orientation;
    gtk_status_icon_get_geometry(icon_.get(), &screen, &area, &orientation);
    return {PhysicalPosition{area.x * scale, area.y * scale},
            PhysicalSize{static_cast<std::uint32_t>(std::max(0, area.width) * scale),
                         static_cast<std::uint32_t>(std::max(0, area.height) * scale)}};
  }

  static gboolean on_button(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
    auto* self = static_cast<GtkTrayIcon*>(data);
    gint scale = event->window != nullptr ? gdk_window_get_scale_factor(event->window) : 1;
    TrayEvent tray_event;
    tray_event.button = button_of(event->button);
    tray_event.button_state =
        event->type == GDK_BUTTON_RELEASE ? ButtonState::up : ButtonState::down;
    tray_event.kind = event->type == GDK_2BUTTON_PRESS || event->type == GDK_3BUTTON_PRESS
                          ? TrayEventKind::double_click
                          : TrayEventKind::click;
    tray_event.rect = self->rect(scale);
    tray_event.pointer = PhysicalPosition{static_cast<std::int32_t>(event->x_root * scale),
                                          static_cast<std::int32_t>(event->y_root * scale)};
    self->report(tray_event);

    const auto gesture = menu_gesture_of(event->button);
    if (event->type == GDK_BUTTON_RELEASE && gesture && self->opens_menu(*gesture)) {
      gtk_menu_popup_at_pointer(GTK_MENU(self->menu_->widget()),
                                reinterpret_cast<GdkEvent*>(event));
    }
    // Handled here: GtkStatusIcon's own activate and popup-menu signals stay unused.
    return TRUE;
  }

  static void on_item_activated(GtkMenuItem* widget, gpointer data) {
    auto* self = static_cast<GtkTrayIcon*>(data);
    for (const auto& item : self->menu_->items()) {
      if (GTK_MENU_ITEM(item->widget()) != widget) continue;
      self->menu_item_chosen(item->id());
      return;
    }
  }

  std::shared_ptr<GtkTrayMenu> menu_;
  os::GObjectPtr<GtkStatusIcon> icon_;  // released before the menu
};

}  // namespace

Result<std::shared_ptr<BackendMenuItem>> create_menu_item(const MenuItemSpec& spec) {
  return std::shared_ptr<BackendMenuItem>(std::make_shared<GtkTrayMenuItem>(spec));
}

Result<std::shared_ptr<BackendMenu>> create_menu(
    const std::vector<std::shared_ptr<BackendMenuItem>>& items) {
  return std::shared_ptr<BackendMenu>(
      std::make_shared<GtkTrayMenu>(items_as<GtkTrayMenuItem>(items)));
}

Result<std::shared_ptr<BackendTrayIcon>> create_tray_icon(App& app, TrayIconSpec spec) {
  auto menu = std::static_pointer_cast<GtkTrayMenu>(spec.menu);
  g_autoptr(GdkPixbuf) image = pixbuf_from_image(spec.image);
  if (image == nullptr) return Error{kNoPixbuf};
  auto icon = std::make_shared<GtkTrayIcon>(app, std::move(spec), std::move(menu), image);
  return std::shared_ptr<BackendTrayIcon>(icon);
}

}  // namespace vemra::desktop::gtk
