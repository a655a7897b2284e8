#include "desktop/gtk/first_paint.hpp"

#include "desktop/gtk/script_call.hpp"

namespace vemra::desktop::gtk {
namespace {

// Resolves once the page has rendered two frames after its load: the first of
// them, which holds the loaded page, has then been painted and handed over.
constexpr const char* kTwoFrames =
    "return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => "
    "done(true))));";
// A script world of its own, so that nothing of the page's is touched.
constexpr const char* kWorld = "first-paint";
// The view moves into its window even if the page never paints (a load that
// never ends, a web view that does not render while it is offscreen).
constexpr guint kDeadlineSeconds = 15;

// Takes `widget` out of `from` into `to`; the reference held meanwhile keeps
// it alive while no container holds it.
void move_widget(GtkWidget* widget, GtkContainer* from, GtkContainer* to) {
  g_autoptr(GtkWidget) held = GTK_WIDGET(g_object_ref(widget));
  gtk_container_remove(from, held);
  gtk_container_add(to, held);
}

}  // namespace

FirstPaint::FirstPaint(GtkWidget* window, WebKitWebView* view, int width, int height)
    : window_(window),
      view_(view),
      host_(gtk_offscreen_window_new()),
      cancellable_(g_cancellable_new()) {
  gtk_widget_set_size_request(host_, width, height);
  gtk_container_add(GTK_CONTAINER(host_), GTK_WIDGET(view_));
  gtk_widget_show(host_);
  load_handler_ = g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  show_handler_ = g_signal_connect_swapped(window_, "show", G_CALLBACK(on_window_shown), this);
  deadline_ = g_timeout_add_seconds(kDeadlineSeconds, on_deadline, this);
}

FirstPaint::~FirstPaint() {
  finish();
}

void FirstPaint::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  auto* self = static_cast<FirstPaint*>(data);
  g_signal_handler_disconnect(view, self->load_handler_);
  self->load_handler_ = 0;
  webkit_web_view_call_async_javascript_function(view, kTwoFrames, -1, nullptr, kWorld, nullptr,
                                                 self->cancellable_.get(), on_frames_done, self);
}

void FirstPaint::on_frames_done(GObject* view, GAsyncResult* result, gpointer data) {
  if (!finish_script_call(view, result)) return;  // finished already; `data` may be gone
  static_cast<FirstPaint*>(data)->finish();
}

void FirstPaint::on_window_shown(gpointer data) {
  static_cast<FirstPaint*>(data)->finish();
}

gboolean FirstPaint::on_deadline(gpointer data) {
  auto* self = static_cast<FirstPaint*>(data);
  self->deadline_ = 0;
  self->finish();
  return G_SOURCE_REMOVE;
}

void FirstPaint::finish() {
  if (host_ == nullptr) return;
  g_cancellable_cancel(cancellable_.get());
  if (deadline_ != 0) g_source_remove(deadline_);
  deadline_ = 0;
  if (load_handler_ != 0) g_signal_handler_disconnect(view_, load_handler_);
  load_handler_ = 0;
  g_signal_handler_disconnect(window_, show_handler_);
  move_widget(GTK_WIDGET(view_), GTK_CONTAINER(host_), GTK_CONTAINER(window_));
  gtk_widget_destroy(host_);
  host_ = nullptr;
}

}  // namespace vemra::desktop::gtk
