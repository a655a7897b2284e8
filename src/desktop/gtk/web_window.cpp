#include "desktop/gtk/web_window.hpp"

#include <algorithm>
#include <functional>
#include <memory>

#include "desktop/gtk/window_control.hpp"
#include "desktop/gtk/x11_focus.hpp"

namespace vemra::desktop::gtk {
namespace {

gint scale_of(GtkWidget* widget) {
  return std::max(1, gtk_widget_get_scale_factor(widget));
}

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<WebWindow*>(data)->end_own_move();
  static_cast<WebWindow*>(data)->deliver({WindowEventKind::focus_changed, true});
  return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
  auto* window = static_cast<WebWindow*>(data);
  if (window->focus_out_from_own_move()) return FALSE;
  window->deliver({WindowEventKind::focus_changed, false});
  return FALSE;
}

gboolean on_configure(GtkWidget*, GdkEvent*, gpointer data) {
  if (static_cast<WebWindow*>(data)->painting_while_hidden()) return FALSE;
  static_cast<WebWindow*>(data)->deliver({WindowEventKind::moved, false});
  static_cast<WebWindow*>(data)->deliver({WindowEventKind::resized, false});
  return FALSE;
}

// A request to close the panel hides it: the program lives in the tray and
// never closes its one window.
gboolean on_delete(GtkWidget* widget, GdkEvent*, gpointer data) {
  static_cast<WebWindow*>(data)->deliver({WindowEventKind::close_requested, false});
  gtk_widget_hide(widget);
  return TRUE;
}

// Resolves once the page has had no change of its document for a while (its
// first content and the answers it waits for are in), or after a few seconds.
constexpr const char* kSettled = R"js(
return new Promise((resolve) => {
  let quiet;
  const done = () => { observer.disconnect(); clearTimeout(quiet); clearTimeout(longest); resolve(true); };
  const settle = () => { clearTimeout(quiet); quiet = setTimeout(done, 300); };
  const observer = new MutationObserver(settle);
  observer.observe(document, { childList: true, subtree: true, characterData: true, attributes: true });
  const longest = setTimeout(done, 5000);
  settle();
});
)js";

// Resolves once the page, now shown, has drawn a frame.
constexpr const char* kDrawn = R"js(
return new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve(true))));
)js";

// Runs a script function in the page; `then` runs on the window once it has
// answered or failed, unless the window has gone meanwhile.
void call_in_page(WebKitWebView* view, const char* body, GCancellable* cancellable,
                  WebWindow* window, void (*then)(WebWindow*)) {
  struct Call {
    WebWindow* window;
    void (*then)(WebWindow*);
  };
  webkit_web_view_call_async_javascript_function(
      view, body, -1, nullptr, nullptr, nullptr, cancellable,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Call> call(static_cast<Call*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), result, &error);
        if (value != nullptr) g_object_unref(value);
        const bool cancelled =
            error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        if (error != nullptr) g_error_free(error);
        if (!cancelled) call->then(call->window);
      },
      new Call{window, then});
}

// The longest the window stays mapped out of sight, whatever the page does.
constexpr guint kHiddenPaintDeadlineMs = 3000;

// A position right of every monitor, where the window covers none of them.
void beyond_every_monitor(GtkWidget* window, gint* x, gint* y) {
  GdkDisplay* display = gtk_widget_get_display(window);
  gint right = 0;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkRectangle area;
    gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &area);
    right = std::max(right, area.x + area.width);
  }
  *x = right + 64;
  *y = 0;
}

}  // namespace

WebWindow::WebWindow(const context::WindowConfig& config, GtkWidget* window, WebKitWebView* view)
    : BackendWindow(config.label), window_(window), view_(view), cancellable_(g_cancellable_new()) {
  g_object_ref(window_);
  control_ = std::make_unique<GtkWindowControl>(*this, config);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus_out), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
}

WebWindow::~WebWindow() {
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
  if (hidden_paint_ && hidden_paint_->deadline_source != 0) {
    g_source_remove(hidden_paint_->deadline_source);
  }
  g_signal_handlers_disconnect_by_data(window_, this);
  control_.reset();
  g_object_unref(window_);
}

bool WebWindow::focus_out_from_own_move() {
  if (!own_move_) return false;
  if (holds_input_focus(gtk_widget_get_window(window_))) return true;
  own_move_ = false;  // the focus went to another window
  return false;
}

void WebWindow::paint_while_hidden() {
  if (painted_once_ || gtk_widget_get_visible(window_)) return;
  painted_once_ = true;
  call_in_page(view_, kSettled, cancellable_, this,
               [](WebWindow* window) { window->begin_hidden_paint(); });
}

void WebWindow::begin_hidden_paint() {
  GdkWindow* gdk_window = gtk_widget_get_window(window_);
  if (gdk_window == nullptr || gtk_widget_get_visible(window_)) return;  // shown meanwhile
  HiddenPaint paint;
  gtk_window_get_position(GTK_WINDOW(window_), &paint.x, &paint.y);
  gint x = 0, y = 0;
  beyond_every_monitor(window_, &x, &y);
  gdk_window_set_override_redirect(gdk_window, TRUE);
  gtk_window_move(GTK_WINDOW(window_), x, y);
  paint.deadline_source = g_timeout_add(
      kHiddenPaintDeadlineMs,
      [](gpointer data) -> gboolean {
        auto* window = static_cast<WebWindow*>(data);
        window->hidden_paint_->deadline_source = 0;
        window->end_hidden_paint();
        return G_SOURCE_REMOVE;
      },
      this);
  hidden_paint_ = paint;
  gtk_widget_show(window_);
  call_in_page(view_, kDrawn, cancellable_, this,
               [](WebWindow* window) { window->end_hidden_paint(); });
}

void WebWindow::end_hidden_paint() {
  if (!hidden_paint_) return;
  const HiddenPaint paint = *hidden_paint_;
  hidden_paint_.reset();
  if (paint.deadline_source != 0) g_source_remove(paint.deadline_source);
  gtk_widget_hide(window_);
  if (GdkWindow* gdk_window = gtk_widget_get_window(window_)) {
    gdk_window_set_override_redirect(gdk_window, FALSE);
  }
  gtk_window_move(GTK_WINDOW(window_), paint.x, paint.y);
}

Result<bool> WebWindow::is_visible() {
  if (hidden_paint_) return false;
  return static_cast<bool>(gtk_widget_get_visible(window_));
}

Result<PhysicalSize> WebWindow::outer_size() {
  GdkWindow* gdk_window = gtk_widget_get_window(window_);
  int width = 0, height = 0;
  if (gdk_window != nullptr) {
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdk_window, &frame);
    width = frame.width;
    height = frame.height;
  } else {
    gtk_window_get_size(GTK_WINDOW(window_), &width, &height);
  }
  gint scale = scale_of(window_);
  return PhysicalSize{static_cast<std::uint32_t>(std::max(0, width) * scale),
                      static_cast<std::uint32_t>(std::max(0, height) * scale)};
}

Status WebWindow::show() {
  end_hidden_paint();
  gtk_widget_show(window_);
  return {};
}

Status WebWindow::hide() {
  end_hidden_paint();
  gtk_widget_hide(window_);
  return {};
}

Status WebWindow::focus() {
  end_hidden_paint();
  gtk_window_present_with_time(GTK_WINDOW(window_), GDK_CURRENT_TIME);
  if (gtk_widget_get_visible(window_)) focus_with_server_time(gtk_widget_get_window(window_));
  gtk_widget_grab_focus(GTK_WIDGET(view_));
  return {};
}

Status WebWindow::move(PhysicalPosition position) {
  end_hidden_paint();
  gint scale = scale_of(window_);
  // A position the program asked for, which the window manager keeps as given
  // instead of pulling the window back inside the screen.
  GdkGeometry geometry{};
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &geometry, GDK_HINT_USER_POS);
  gtk_window_move(GTK_WINDOW(window_), position.x / scale, position.y / scale);
  return {};
}

core::WindowControl& WebWindow::control() {
  return *control_;
}

std::string WebWindow::page_url() {
  const char* uri = webkit_web_view_get_uri(view_);
  return uri != nullptr ? uri : "";
}

void WebWindow::call_page_function(const std::string& function, const std::string& argument,
                                   std::function<void()> done) {
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&arguments, "{sv}", "message", g_variant_new_string(argument.c_str()));
  const std::string body = function + "(message);";
  webkit_web_view_call_async_javascript_function(
      view_, body.c_str(), -1, g_variant_builder_end(&arguments), nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void()>> done(static_cast<std::function<void()>*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), result, &error);
        if (value != nullptr) g_object_unref(value);
        if (error != nullptr) g_error_free(error);
        (*done)();
      },
      new std::function<void()>(std::move(done)));
}

}  // namespace vemra::desktop::gtk
