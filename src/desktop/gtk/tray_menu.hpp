#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <vector>

#include "desktop/backend_tray.hpp"

namespace vemra::desktop::gtk {

class GtkTrayMenuItem final : public BackendMenuItem {
 public:
  explicit GtkTrayMenuItem(const MenuItemSpec& spec);
  ~GtkTrayMenuItem() override;
  GtkTrayMenuItem(const GtkTrayMenuItem&) = delete;
  GtkTrayMenuItem& operator=(const GtkTrayMenuItem&) = delete;

  GtkWidget* widget() const { return widget_; }

 private:
  GtkWidget* widget_;
};

class GtkTrayMenu final : public BackendMenu {
 public:
  explicit GtkTrayMenu(std::vector<std::shared_ptr<GtkTrayMenuItem>> items);
  ~GtkTrayMenu() override;
  GtkTrayMenu(const GtkTrayMenu&) = delete;
  GtkTrayMenu& operator=(const GtkTrayMenu&) = delete;

  GtkWidget* widget() const { return widget_; }
  const std::vector<std::shared_ptr<GtkTrayMenuItem>>& items() const { return items_; }

 private:
  GtkWidget* widget_;
  std::vector<std::shared_ptr<GtkTrayMenuItem>> items_;
};

}  // namespace vemra::desktop::gtk
