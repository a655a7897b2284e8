/*
 * Adapts one GTK top-level window and its WebKit view to the backend window interface. GTK focus,
 * configure and delete signals become window events through deliver. The focus handlers work with
 * begin_own_move and focus_out_from_own_move so that a drag the program starts itself does not
 * report a lost focus. Sizes and positions convert between physical pixels and GTK's logical ones
 * by the widget's scale factor. Page calls run script in the view asynchronously.
 */
#include "desktop/gtk/app_window.hpp"

#include <functional>
#include <memory>

#include "desktop/gtk/script_call.hpp"
#include "desktop/gtk/window_control.hpp"
#include "desktop/gtk/x11_focus.hpp"

namespace vemra::desktop::gtk {
namespace {

gint scale_of(GtkWidget* widget) {
  return std::max(1, gtk_widget_get_scale_factor(widget));
}

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  // The focus coming back ends any own move first, so a later focus-out again counts as a real
  // loss of focus.
  static_cast<GtkAppWindow*>(data)->end_own_move();
  static_cast<GtkAppWindow*>(data)->deliver({WindowEventKind::focus_changed, true});
  return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
  auto* window = static_cast<GtkAppWindow*>(data);
  // A focus-out caused by our own move drag is swallowed; returning FALSE still lets GTK run its
  // default handling.
  if (window->focus_out_from_own_move()) return FALSE;
  window->deliver({WindowEventKind::focus_changed, false});
  return FALSE;
}

gboolean on_configure(GtkWidget*, GdkEvent*, gpointer data) {
  // Every configure event reports both a move and a resize, whether or not either changed, so
  // listeners must tolerate repeats.
  static_cast<GtkAppWindow*>(data)->deliver({WindowEventKind::moved, false});
  static_cast<GtkAppWindow*>(data)->deliver({WindowEventKind::resized, false});
  return FALSE;
}

// A request to close the panel hides it: the program lives in the tray and
// never closes its one window.
gboolean on_delete(GtkWidget* widget, GdkEvent*, gpointer data) {
  static_cast<GtkAppWindow*>(data)->deliver({WindowEventKind::close_requested, false});
  gtk_widget_hide(widget);
  // TRUE stops GTK's default delete handling, which would destroy the window.
  return TRUE;
}

}  // namespace

// Takes its own reference on the window. The view is held by plain pointer, and each handler gets
// this object as its data.
GtkAppWindow::GtkAppWindow(const context::WindowConfig& config, GtkWidget* window,
                           WebKitWebView* view)
    : BackendWindow(config.label), window_(GTK_WIDGET(g_object_ref(window))), view_(view) {
  control_ = std::make_unique<GtkWindowControl>(*this, config);
  g_signal_connect(window_.get(), "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(window_.get(), "focus-out-event", G_CALLBACK(on_focus_out), this);
  g_signal_connect(window_.get(), "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window_.get(), "delete-event", G_CALLBACK(on_delete), this);
}

GtkAppWindow::~GtkAppWindow() {
  // FirstPaint goes first because its destructor moves the view into the window, while window_ is
  // still held.
  first_paint_.reset();
  g_signal_handlers_disconnect_by_data(window_.get(), this);
  control_.reset();
}

bool GtkAppWindow::focus_out_from_own_move() {
  if (!own_move_) return false;
  // The window still holds input focus, so this focus-out comes from the window manager's grab
  // during the drag.
  if (holds_input_focus(gtk_widget_get_window(window_.get()))) return true;
  own_move_ = false;  // the focus went to another window
  return false;
}

Result<bool> GtkAppWindow::is_visible() {
  return static_cast<bool>(gtk_widget_get_visible(window_.get()));
}

Result<PhysicalSize> GtkAppWindow::outer_size() {
  GdkWindow* gdk_window = gtk_widget_get_window(window_.get());
  int width = 0, height = 0;
  // Once realized, the frame extents include the window manager's decorations; before that only
  // GTK's own size is known. A 400x300 frame at scale 2 gives 800x600.
  if (gdk_window != nullptr) {
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdk_window, &frame);
    width = frame.width;
    height = frame.height;
  } else {
    gtk_window_get_size(GTK_WINDOW(window_.get()), &width, &height);
  }
  gint scale = scale_of(window_.get());
  return PhysicalSize{static_cast<std::uint32_t>(std::max(0, width) * scale),
                      static_cast<std::uint32_t>(std::max(0, height) * scale)};
}

void GtkAppWindow::paint_first_while_hidden(int width, int height) {
  first_paint_ = std::make_unique<FirstPaint>(window_.get(), view_, width, height);
}

Status GtkAppWindow::show() {
  gtk_widget_show(window_.get());
  return {};
}

Status GtkAppWindow::hide() {
  gtk_widget_hide(window_.get());
  return {};
}

Status GtkAppWindow::focus() {
  gtk_window_present_with_time(GTK_WINDOW(window_.get()), GDK_CURRENT_TIME);
  if (gtk_widget_get_visible(window_.get()))
    focus_with_server_time(gtk_widget_get_window(window_.get()));
  gtk_widget_grab_focus(GTK_WIDGET(view_));
  return {};
}

Status GtkAppWindow::move(PhysicalPosition position) {
  gint scale = scale_of(window_.get());
  // A position the program asked for, which the window manager keeps as given
  // instead of pulling the window back inside the screen.
  GdkGeometry geometry{};
  gtk_window_set_geometry_hints(GTK_WINDOW(window_.get()), nullptr, &geometry, GDK_HINT_USER_POS);
  // Physical pixels become logical ones by integer division: an x of 1001 at scale 2 moves the
  // window to 500.
  gtk_window_move(GTK_WINDOW(window_.get()), position.x / scale, position.y / scale);
  return {};
}

Result<PhysicalRect> GtkAppWindow::work_area_at(PhysicalPosition point) {
  gint scale = scale_of(window_.get());
  GdkDisplay* display = gtk_widget_get_display(window_.get());
  // The monitor lookup takes logical coordinates, and the work area it returns is scaled back to
  // physical pixels.
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, point.x / scale, point.y / scale);
  if (monitor == nullptr) return Error{"the display has no monitor"};
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  return PhysicalRect{{area.x * scale, area.y * scale},
                      {static_cast<std::uint32_t>(std::max(0, area.width) * scale),
                       static_cast<std::uint32_t>(std::max(0, area.height) * scale)}};
}

core::WindowControl& GtkAppWindow::control() {
  return *control_;
}

std::string GtkAppWindow::page_url() {
  const char* uri = webkit_web_view_get_uri(view_);
  return uri != nullptr ? uri : "";
}

void GtkAppWindow::call_page_function(const std::string& function, const std::string& argument,
                                      std::function<void()> done) {
  // The argument becomes a dictionary entry named message, which the script receives as a
  // parameter of that name. For function show, the body is show(message), with message set to the
  // argument string.
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&arguments, "{sv}", "message", g_variant_new_string(argument.c_str()));
  const std::string body = function + "(message);";
  // A null world runs the script in the page's own world. done moves to the heap, and the callback
  // takes it back into a unique_ptr, so it runs once and is freed whether or not the script
  // succeeded.
  webkit_web_view_call_async_javascript_function(
      view_, body.c_str(), -1, g_variant_builder_end(&arguments), nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void()>> done(static_cast<std::function<void()>*>(data));
        finish_script_call(source, result);
        (*done)();
      },
      new std::function<void()>(std::move(done)));
}

}  // namespace vemra::desktop::gtk
