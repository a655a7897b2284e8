// A window created hidden has its page laid out and painted once while it
// stays hidden, so that its first showing costs what a later one does.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>

#include "desktop/gtk/first_paint.hpp"
#include "integration/desktop/bridge/harness.hpp"

namespace bridge_test {
namespace {

TEST(HiddenWindow, HasItsPagePaintedOnceWithoutBeingMapped) {
  Shell& shell = Shell::get();
  GtkWidget* window = GTK_WIDGET(shell.window("other"));
  GtkWidget* view = GTK_WIDGET(shell.view("other"));
  // Pumps the main loop for up to the default ten seconds until the view's toplevel is this
  // window; the failure message shows the view only reaches its window after some main-loop work,
  // so the checks below must not run earlier.
  ASSERT_TRUE(wait_until([&] { return gtk_widget_get_toplevel(view) == window; }))
      << "the web view never moved into its window";
  // Both levels are checked: the widget flag says the window was never shown, and the GDK window
  // says it was never mapped on the display.
  EXPECT_FALSE(gtk_widget_get_visible(window));
  EXPECT_FALSE(gdk_window_is_visible(gtk_widget_get_window(window)));
  Json seen = shell.run(R"js(
    return {
      visibility: document.visibilityState,
      paints: performance.getEntriesByType("paint").map((entry) => entry.name),
    };)js",
                        "other");
  ASSERT_TRUE(seen["ok"]) << seen.dump();
  EXPECT_EQ(seen["value"]["visibility"], "hidden") << "the page still thinks it is seen";
  const auto& paints = seen["value"]["paints"];
  EXPECT_NE(std::find(paints.begin(), paints.end(), "first-contentful-paint"), paints.end())
      << "the hidden page was never painted: " << seen.dump();
}

// Counts each map-event of a window, and how many of them came while `view` already sat inside
// that window.
struct Mapping {
  GtkWidget* view;
  int maps = 0;
  int maps_with_view = 0;
};

gboolean on_map(GtkWidget* window, GdkEvent*, gpointer data) {
  auto* mapping = static_cast<Mapping*>(data);
  ++mapping->maps;
  if (gtk_widget_get_toplevel(mapping->view) == window) ++mapping->maps_with_view;
  // Returning FALSE lets the event go on to any other map-event handlers.
  return FALSE;
}

TEST(HiddenWindow, ShownBeforeItsPagePaintedTakesItsViewAtOnce) {
  Shell::get();
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* view = webkit_web_view_new();
  gtk_widget_show(view);
  Mapping mapping{view};
  g_signal_connect(window, "map-event", G_CALLBACK(on_map), &mapping);
  {
    // The view has loaded nothing, so FirstPaint has no paint to wait for when the window is
    // shown.
    vemra::desktop::gtk::FirstPaint first_paint(window, WEBKIT_WEB_VIEW(view), 200, 100);
    EXPECT_NE(gtk_widget_get_toplevel(view), window);  // not loaded: nothing painted yet
    // Showing the window before any paint must hand the view over within this call, not on a later
    // turn of the main loop.
    gtk_widget_show(window);
    EXPECT_EQ(gtk_widget_get_toplevel(view), window);
  }
  EXPECT_EQ(gtk_widget_get_toplevel(view), window);
  EXPECT_TRUE(wait_until([&] { return mapping.maps > 0; })) << "the window was never mapped";
  // Every map must have found the view inside; a single map without it makes the two counts
  // differ.
  EXPECT_EQ(mapping.maps_with_view, mapping.maps) << "the window was mapped without its view";
  gtk_widget_destroy(window);
}

}  // namespace
}  // namespace bridge_test
