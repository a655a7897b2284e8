#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "context/app_context.hpp"
#include "desktop/backend_window.hpp"
#include "desktop/gtk/first_paint.hpp"
#include "os/linux/glib_owner.hpp"

namespace vemra::desktop::gtk {

class GtkWindowControl;

// A top-level GTK window carrying one web view.
class GtkAppWindow final : public BackendWindow {
 public:
  GtkAppWindow(const context::WindowConfig& config, GtkWidget* window, WebKitWebView* view);
  ~GtkAppWindow() override;
  GtkAppWindow(const GtkAppWindow&) = delete;
  GtkAppWindow& operator=(const GtkAppWindow&) = delete;

  Result<bool> is_visible() override;
  Result<PhysicalSize> outer_size() override;
  Status show() override;
  Status hide() override;
  Status focus() override;
  Status move(PhysicalPosition position) override;
  Result<PhysicalRect> work_area_at(PhysicalPosition point) override;

  core::WindowControl& control() override;
  std::string page_url() override;
  void call_page_function(const std::string& function, const std::string& argument,
                          std::function<void()> done) override;

  // A move drag of our own has begun: the window manager's keyboard grab for
  // it takes the focus away for a while, which is no loss of focus. It ends
  // with the focus coming back, or with the press released without a move.
  void begin_own_move() { own_move_ = true; }
  void end_own_move() { own_move_ = false; }
  // A focus-out that our own move causes, not a focus change to another window.
  bool focus_out_from_own_move();

  // The view is not in the window yet: it paints its page once while the
  // window stays hidden, and moves in then or when the window is shown.
  void paint_first_while_hidden(int width, int height);

  GtkWidget* gtk_window() const { return window_.get(); }
  WebKitWebView* web_view() const { return view_; }

 private:
  os::GObjectPtr<GtkWidget> window_;
  WebKitWebView* view_;
  std::unique_ptr<GtkWindowControl> control_;
  std::unique_ptr<FirstPaint> first_paint_;
  bool own_move_ = false;
};

}  // namespace vemra::desktop::gtk
