#pragma once

#include <gtk/gtk.h>

#include <optional>

#include "context/app_context.hpp"
#include "desktop/command_groups/window_control.hpp"
#include "os/linux/glib_owner.hpp"

namespace vemra::desktop::gtk {

class GtkAppWindow;

// The window group's view of one GTK window. It remembers the left press
// under way on the web view, which a start of dragging moves the window with.
class GtkWindowControl final : public core::WindowControl {
 public:
  GtkWindowControl(GtkAppWindow& window, const context::WindowConfig& config);
  ~GtkWindowControl() override;

  std::string label() const override;
  core::WindowState state() override;
  PhysicalPosition cursor_position() override;
  std::vector<core::MonitorInfo> monitors() override;
  std::optional<core::MonitorInfo> current_monitor() override;
  std::optional<core::MonitorInfo> primary_monitor() override;

  struct Press {
    guint button = 0;
    gint x_root = 0;
    gint y_root = 0;
    guint32 time = 0;
  };
  void pressed(const Press& press) { press_ = press; }
  // A release the view sees: the window manager took no move over.
  void released();

 protected:
  bool pointer_pressed() override;
  void start_dragging_impl() override;
  void toggle_maximize_impl() override;

 private:
  GtkWindow* gtk_window() const;
  gint scale() const;

  GtkAppWindow& window_;
  context::WindowConfig config_;
  os::GObjectPtr<GtkWidget> view_;  // the window's web view, whose presses are watched
  std::optional<Press> press_;
  gulong press_handler_ = 0;
  gulong release_handler_ = 0;
};

}  // namespace vemra::desktop::gtk
