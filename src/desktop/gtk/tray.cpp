// GtkStatusIcon is deprecated in GTK 3 but is what docks in an XEmbed tray host.
#define GDK_DISABLE_DEPRECATION_WARNINGS
#include "desktop/gtk/tray.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <utility>

#include "desktop/gtk/pixbuf.hpp"
#include "desktop/gtk/tray_menu.hpp"
#include "desktop/menu_items.hpp"

namespace vemra::desktop::gtk {
namespace {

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

class GtkTrayIcon final : public TrayIcon {
 public:
  GtkTrayIcon(App& app, TrayIconSpec spec, std::shared_ptr<GtkTrayMenu> menu, GdkPixbuf* image)
      : app_(app), spec_(std::move(spec)), menu_(std::move(menu)) {
    icon_ = gtk_status_icon_new_from_pixbuf(image);
    gtk_status_icon_set_tooltip_text(icon_, spec_.tooltip.c_str());
    gtk_status_icon_set_title(icon_, spec_.tooltip.c_str());
    g_signal_connect(icon_, "button-press-event", G_CALLBACK(on_button), this);
    g_signal_connect(icon_, "button-release-event", G_CALLBACK(on_button), this);
    if (menu_) {
      for (const auto& item : menu_->items()) {
        g_signal_connect(item->widget(), "activate", G_CALLBACK(on_item_activated), this);
      }
    }
    gtk_status_icon_set_visible(icon_, TRUE);
  }

  ~GtkTrayIcon() override {
    if (menu_) {
      for (const auto& item : menu_->items()) {
        g_signal_handlers_disconnect_by_data(item->widget(), this);
      }
    }
    g_signal_handlers_disconnect_by_data(icon_, this);
    gtk_status_icon_set_visible(icon_, FALSE);
    g_object_unref(icon_);
  }

  GtkTrayIcon(const GtkTrayIcon&) = delete;
  GtkTrayIcon& operator=(const GtkTrayIcon&) = delete;

  std::string id() const override { return spec_.id; }

  Status set_image(const Image& image) override {
    GdkPixbuf* pixbuf = pixbuf_from_image(image);
    if (pixbuf == nullptr) return Error{"the tray image has no pixels"};
    gtk_status_icon_set_from_pixbuf(icon_, pixbuf);
    g_object_unref(pixbuf);
    return {};
  }

  Status set_tooltip(const std::string& text) override {
    gtk_status_icon_set_tooltip_text(icon_, text.c_str());
    gtk_status_icon_set_title(icon_, text.c_str());
    return {};
  }

 private:
  // The icon's rectangle on the screen, in physical pixels.
  TrayIconRect rect(gint scale) const {
    GdkRectangle area{0, 0, 0, 0};
    GdkScreen* screen = nullptr;
    GtkOrientation orientation;
    gtk_status_icon_get_geometry(icon_, &screen, &area, &orientation);
    return {PhysicalPosition{area.x * scale, area.y * scale},
            PhysicalSize{static_cast<std::uint32_t>(std::max(0, area.width) * scale),
                         static_cast<std::uint32_t>(std::max(0, area.height) * scale)}};
  }

  static gboolean on_button(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
    auto* self = static_cast<GtkTrayIcon*>(data);
    gint scale = event->window != nullptr ? gdk_window_get_scale_factor(event->window) : 1;
    TrayEvent tray_event;
    tray_event.id = self->spec_.id;
    tray_event.button = button_of(event->button);
    tray_event.button_state =
        event->type == GDK_BUTTON_RELEASE ? ButtonState::up : ButtonState::down;
    tray_event.kind = event->type == GDK_2BUTTON_PRESS || event->type == GDK_3BUTTON_PRESS
                          ? TrayEventKind::double_click
                          : TrayEventKind::click;
    tray_event.rect = self->rect(scale);
    tray_event.pointer = PhysicalPosition{static_cast<std::int32_t>(event->x_root * scale),
                                          static_cast<std::int32_t>(event->y_root * scale)};
    if (self->spec_.on_tray_event) self->spec_.on_tray_event(self->app_, tray_event);

    const bool released = event->type == GDK_BUTTON_RELEASE;
    const bool opens_menu =
        event->button == 3 || (event->button == 1 && self->spec_.menu_on_left_click);
    if (released && opens_menu && self->menu_) {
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
      if (self->spec_.on_menu_event) self->spec_.on_menu_event(self->app_, item->id());
      return;
    }
  }

  App& app_;
  TrayIconSpec spec_;
  std::shared_ptr<GtkTrayMenu> menu_;
  GtkStatusIcon* icon_ = nullptr;
};

}  // namespace

Result<std::shared_ptr<MenuItem>> create_menu_item(const MenuItemSpec& spec) {
  return std::shared_ptr<MenuItem>(std::make_shared<GtkTrayMenuItem>(spec));
}

Result<std::shared_ptr<Menu>> create_menu(const std::vector<std::shared_ptr<MenuItem>>& items) {
  auto gtk_items = items_for_new_menu<GtkTrayMenuItem>(items, [](const GtkTrayMenuItem& item) {
    return gtk_widget_get_parent(item.widget()) != nullptr;
  });
  if (!gtk_items) return gtk_items.error();
  return std::shared_ptr<Menu>(std::make_shared<GtkTrayMenu>(std::move(gtk_items.value())));
}

Result<std::shared_ptr<TrayIcon>> create_tray_icon(App& app, TrayIconSpec spec) {
  std::shared_ptr<GtkTrayMenu> menu;
  if (spec.menu) {
    menu = std::dynamic_pointer_cast<GtkTrayMenu>(spec.menu);
    if (!menu) return Error{"the tray menu was not made by this application"};
  }
  GdkPixbuf* image = pixbuf_from_image(spec.image);
  if (image == nullptr) return Error{"the tray image has no pixels"};
  auto icon = std::make_shared<GtkTrayIcon>(app, std::move(spec), std::move(menu), image);
  g_object_unref(image);
  return std::shared_ptr<TrayIcon>(icon);
}

}  // namespace vemra::desktop::gtk
