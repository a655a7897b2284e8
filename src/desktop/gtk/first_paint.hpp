#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "os/linux/glib_owner.hpp"

namespace vemra::desktop::gtk {

// Has the page of a window created hidden laid out and painted once while the
// window stays hidden, so that its first showing costs what a later one does
// (the web process sets up its rendering the first time its page is seen).
// Until then the web view lives in an offscreen window of its own, which the
// display server never sees: the page renders there as if shown. Once a frame
// of the loaded page has been painted, or as soon as the window is shown, the
// view moves into its window, and the page is hidden with it.
class FirstPaint {
 public:
  FirstPaint(GtkWidget* window, WebKitWebView* view, int width, int height);
  ~FirstPaint();
  FirstPaint(const FirstPaint&) = delete;
  FirstPaint& operator=(const FirstPaint&) = delete;

  // Moves the view into its window now, painted or not; once only.
  void finish();

 private:
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static void on_frames_done(GObject* view, GAsyncResult* result, gpointer self);
  static void on_window_shown(gpointer self);
  static gboolean on_deadline(gpointer self);

  GtkWidget* window_;
  WebKitWebView* view_;
  GtkWidget* host_;
  gulong load_handler_ = 0;
  gulong show_handler_ = 0;
  guint deadline_ = 0;
  os::GObjectPtr<GCancellable> cancellable_;
};

}  // namespace vemra::desktop::gtk
