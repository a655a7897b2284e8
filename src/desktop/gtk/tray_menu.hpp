#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <vector>

#include "desktop/backend_tray.hpp"
#include "os/linux/glib_owner.hpp"

namespace vemra::desktop::gtk {

class GtkTrayMenuItem final : public BackendMenuItem {
 public:
  explicit GtkTrayMenuItem(const MenuItemSpec& spec);

  GtkWidget* widget() const { return widget_.get(); }

 private:
  os::GObjectPtr<GtkWidget> widget_;
};

class GtkTrayMenu final : public BackendMenu {
 public:
  explicit GtkTrayMenu(std::vector<std::shared_ptr<GtkTrayMenuItem>> items);
  ~GtkTrayMenu() override;
  GtkTrayMenu(const GtkTrayMenu&) = delete;
  GtkTrayMenu& operator=(const GtkTrayMenu&) = delete;

  GtkWidget* widget() const { return widget_.get(); }
  const std::vector<std::shared_ptr<GtkTrayMenuItem>>& items() const { return items_; }

 private:
  std::vector<std::shared_ptr<GtkTrayMenuItem>> items_;
  os::GObjectPtr<GtkWidget> widget_;  // released before its items
};

}  // namespace vemra::desktop::gtk
