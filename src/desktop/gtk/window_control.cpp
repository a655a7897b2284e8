#include "desktop/gtk/window_control.hpp"

#include <algorithm>

#include "desktop/gtk/app_window.hpp"

namespace vemra::desktop::gtk {
namespace {

gboolean on_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  if (event->type == GDK_BUTTON_PRESS && event->button == 1) {
    static_cast<GtkWindowControl*>(data)->pressed({event->button, static_cast<gint>(event->x_root),
                                                   static_cast<gint>(event->y_root), event->time});
  }
  return FALSE;
}

gboolean on_release(GtkWidget*, GdkEventButton* event, gpointer data) {
  if (event->button == 1) static_cast<GtkWindowControl*>(data)->released();
  return FALSE;
}

core::MonitorInfo monitor_info(GdkMonitor* monitor) {
  GdkRectangle area;
  gdk_monitor_get_geometry(monitor, &area);
  gint scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
  const char* model = gdk_monitor_get_model(monitor);
  return {model != nullptr ? model : "",
          {area.x * scale, area.y * scale},
          {static_cast<std::uint32_t>(area.width * scale),
           static_cast<std::uint32_t>(area.height * scale)},
          static_cast<double>(scale)};
}

}  // namespace

GtkWindowControl::GtkWindowControl(GtkAppWindow& window, const context::WindowConfig& config)
    : window_(window), config_(config), view_(GTK_WIDGET(g_object_ref(window.web_view()))) {
  press_handler_ = g_signal_connect(view_.get(), "button-press-event", G_CALLBACK(on_press), this);
  release_handler_ =
      g_signal_connect(view_.get(), "button-release-event", G_CALLBACK(on_release), this);
}

GtkWindowControl::~GtkWindowControl() {
  g_signal_handler_disconnect(view_.get(), press_handler_);
  g_signal_handler_disconnect(view_.get(), release_handler_);
}

void GtkWindowControl::released() {
  press_.reset();
  window_.end_own_move();
}

std::string GtkWindowControl::label() const {
  return window_.label();
}

GtkWindow* GtkWindowControl::gtk_window() const {
  return GTK_WINDOW(window_.gtk_window());
}

gint GtkWindowControl::scale() const {
  return std::max(1, gtk_widget_get_scale_factor(window_.gtk_window()));
}

core::WindowState GtkWindowControl::state() {
  core::WindowState s;
  GtkWindow* w = gtk_window();
  GtkWidget* widget = window_.gtk_window();
  gint k = scale();
  const char* title = gtk_window_get_title(w);
  s.title = title != nullptr ? title : "";
  s.scale_factor = k;
  s.visible = gtk_widget_get_visible(widget);
  s.focused = gtk_window_is_active(w);
  s.decorated = gtk_window_get_decorated(w);
  s.resizable = gtk_window_get_resizable(w);
  s.maximized = gtk_window_is_maximized(w);
  s.inner_size = {static_cast<std::uint32_t>(gtk_widget_get_allocated_width(widget) * k),
                  static_cast<std::uint32_t>(gtk_widget_get_allocated_height(widget) * k)};
  s.outer_size = s.inner_size;
  if (GdkWindow* gdk_window = gtk_widget_get_window(widget)) {
    gint x = 0, y = 0;
    gdk_window_get_origin(gdk_window, &x, &y);
    s.inner_position = {x * k, y * k};
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdk_window, &frame);
    s.outer_position = {frame.x * k, frame.y * k};
    s.outer_size = {static_cast<std::uint32_t>(frame.width * k),
                    static_cast<std::uint32_t>(frame.height * k)};
    GdkWindowState flags = gdk_window_get_state(gdk_window);
    s.minimized = (flags & GDK_WINDOW_STATE_ICONIFIED) != 0;
    s.fullscreen = (flags & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  }
  s.always_on_top = config_.always_on_top;
  s.maximizable = config_.maximizable;
  s.minimizable = config_.minimizable;
  s.closable = config_.closable;
  gboolean dark = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
  s.theme = dark ? "dark" : "light";
  return s;
}

bool GtkWindowControl::pointer_pressed() {
  return press_.has_value();
}

void GtkWindowControl::start_dragging_impl() {
  window_.begin_own_move();
  gtk_window_begin_move_drag(gtk_window(), static_cast<gint>(press_->button), press_->x_root,
                             press_->y_root, press_->time);
}

void GtkWindowControl::toggle_maximize_impl() {
  GtkWindow* w = gtk_window();
  if (gtk_window_is_maximized(w)) {
    gtk_window_unmaximize(w);
  } else {
    gtk_window_maximize(w);
  }
}

PhysicalPosition GtkWindowControl::cursor_position() {
  GdkDisplay* display = gtk_widget_get_display(window_.gtk_window());
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  gint x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  return {x * scale(), y * scale()};
}

std::vector<core::MonitorInfo> GtkWindowControl::monitors() {
  GdkDisplay* display = gtk_widget_get_display(window_.gtk_window());
  std::vector<core::MonitorInfo> list;
  const int count = gdk_display_get_n_monitors(display);
  list.reserve(static_cast<std::size_t>(std::max(0, count)));
  for (int i = 0; i < count; ++i) {
    list.push_back(monitor_info(gdk_display_get_monitor(display, i)));
  }
  return list;
}

std::optional<core::MonitorInfo> GtkWindowControl::current_monitor() {
  GdkWindow* gdk_window = gtk_widget_get_window(window_.gtk_window());
  if (gdk_window == nullptr) return std::nullopt;
  GdkMonitor* monitor =
      gdk_display_get_monitor_at_window(gtk_widget_get_display(window_.gtk_window()), gdk_window);
  if (monitor == nullptr) return std::nullopt;
  return monitor_info(monitor);
}

std::optional<core::MonitorInfo> GtkWindowControl::primary_monitor() {
  GdkDisplay* display = gtk_widget_get_display(window_.gtk_window());
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0) {
    monitor = gdk_display_get_monitor(display, 0);
  }
  if (monitor == nullptr) return std::nullopt;
  return monitor_info(monitor);
}

}  // namespace vemra::desktop::gtk
