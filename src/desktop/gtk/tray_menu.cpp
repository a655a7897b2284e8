#include "desktop/gtk/tray_menu.hpp"

#include <utility>

namespace vemra::desktop::gtk {

GtkTrayMenuItem::GtkTrayMenuItem(const MenuItemSpec& spec)
    : BackendMenuItem(spec), widget_(gtk_menu_item_new_with_label(spec.text.c_str())) {
  g_object_ref_sink(widget_);
  gtk_widget_set_sensitive(widget_, spec.enabled);
  gtk_widget_show(widget_);
}

GtkTrayMenuItem::~GtkTrayMenuItem() {
  g_object_unref(widget_);
}

GtkTrayMenu::GtkTrayMenu(std::vector<std::shared_ptr<GtkTrayMenuItem>> items)
    : widget_(gtk_menu_new()), items_(std::move(items)) {
  g_object_ref_sink(widget_);
  for (const auto& item : items_) gtk_menu_shell_append(GTK_MENU_SHELL(widget_), item->widget());
}

GtkTrayMenu::~GtkTrayMenu() {
  gtk_widget_destroy(widget_);
  g_object_unref(widget_);
}

}  // namespace vemra::desktop::gtk
