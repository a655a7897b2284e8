#include "desktop/gtk/tray_menu.hpp"

#include <utility>

namespace vemra::desktop::gtk {

GtkTrayMenuItem::GtkTrayMenuItem(const MenuItemSpec& spec)
    : BackendMenuItem(spec),
      widget_(GTK_WIDGET(g_object_ref_sink(gtk_menu_item_new_with_label(spec.text.c_str())))) {
  gtk_widget_set_sensitive(widget_.get(), spec.enabled);
  gtk_widget_show(widget_.get());
}

GtkTrayMenu::GtkTrayMenu(std::vector<std::shared_ptr<GtkTrayMenuItem>> items)
    : items_(std::move(items)), widget_(GTK_WIDGET(g_object_ref_sink(gtk_menu_new()))) {
  for (const auto& item : items_) {
    gtk_menu_shell_append(GTK_MENU_SHELL(widget_.get()), item->widget());
  }
}

GtkTrayMenu::~GtkTrayMenu() {
  gtk_widget_destroy(widget_.get());
}

}  // namespace vemra::desktop::gtk
