// The panel's view of the monitors: the work area the window manager leaves
// beside a dock that reserves a strip of the screen.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>

#include "integration/desktop/bridge/harness.hpp"

namespace bridge_test {
namespace {

using vemra::desktop::PhysicalPosition;
using vemra::desktop::PhysicalRect;

// Fifty pixels is both the dock's window height and the strip it reserves, so the expected work
// area below is exactly this much shorter than the monitor.
constexpr int kDockHeight = 50;

// A dock along the bottom edge that reserves its height, as a task bar does.
GtkWidget* bottom_dock(const GdkRectangle& screen) {
  GtkWidget* dock = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // The dock type hint makes the window manager treat the window as a dock, which is the kind of
  // window whose strut properties shrink the work area.
  gtk_window_set_type_hint(GTK_WINDOW(dock), GDK_WINDOW_TYPE_HINT_DOCK);
  gtk_window_set_default_size(GTK_WINDOW(dock), screen.width, kDockHeight);
  gtk_window_move(GTK_WINDOW(dock), screen.x, screen.y + screen.height - kDockHeight);
  // The window is realized first so that gtk_widget_get_window returns a GdkWindow to set the
  // properties on; before realization there is none.
  gtk_widget_realize(dock);
  // In EWMH order this reserves nothing on the left, right or top and kDockHeight at the bottom,
  // spanning x from 0 to screen.width - 1 (for a 1920-wide screen, 0 to 1919).
  const gulong strut[12] = {0, 0, 0, kDockHeight, 0, 0,
                            0, 0, 0, 0,           0, static_cast<gulong>(screen.width - 1)};
  GdkWindow* window = gtk_widget_get_window(dock);
  gdk_property_change(window, gdk_atom_intern_static_string("_NET_WM_STRUT_PARTIAL"),
                      gdk_atom_intern_static_string("CARDINAL"), 32, GDK_PROP_MODE_REPLACE,
                      reinterpret_cast<const guchar*>(strut), 12);
  // The older _NET_WM_STRUT property takes only the first four values, so the same array is passed
  // with a count of 4.
  gdk_property_change(window, gdk_atom_intern_static_string("_NET_WM_STRUT"),
                      gdk_atom_intern_static_string("CARDINAL"), 32, GDK_PROP_MODE_REPLACE,
                      reinterpret_cast<const guchar*>(strut), 4);
  gtk_widget_show(dock);
  return dock;
}

TEST(PanelWorkArea, IsTheMonitorLessWhatADockReserves) {
  Shell& shell = Shell::get();
  auto panel = shell.app().find_window("panel");
  ASSERT_NE(panel, nullptr);
  GdkRectangle screen;
  gdk_monitor_get_geometry(gdk_display_get_monitor(gdk_display_get_default(), 0), &screen);
  // The point sits 10 pixels inside the bottom-right corner, which falls within the dock's strip
  // once the dock appears, so the query still has to resolve to the whole monitor.
  const PhysicalPosition corner{screen.x + screen.width - 10, screen.y + screen.height - 10};
  auto before = panel->work_area_at(corner);
  ASSERT_TRUE(before) << before.error().message;
  EXPECT_EQ(before.value().position, (PhysicalPosition{screen.x, screen.y}));
  EXPECT_EQ(before.value().size.width, static_cast<std::uint32_t>(screen.width));

  GtkWidget* dock = bottom_dock(screen);
  // For example, a 1080-high monitor whose work area is 1080 before the dock gives 1030; if the
  // area was already shorter, the min keeps that shorter height.
  const PhysicalRect expected{{screen.x, screen.y},
                              {static_cast<std::uint32_t>(screen.width),
                               std::min(before.value().size.height,
                                        static_cast<std::uint32_t>(screen.height - kDockHeight))}};
  // The window manager applies the strut asynchronously, so the area is polled until it matches
  // rather than read once.
  EXPECT_TRUE(wait_until([&] {
    auto area = panel->work_area_at(corner);
    return area && area.value() == expected;
  })) << "the work area stayed "
      << panel->work_area_at(corner).value().size.height << " high";
  // A point beyond every monitor: the nearest one.
  auto beyond =
      panel->work_area_at({screen.x + screen.width + 500, screen.y + screen.height + 500});
  ASSERT_TRUE(beyond);
  EXPECT_EQ(beyond.value(), expected);
  // Destroying the dock removes its reservation from the shared shell's screen.
  gtk_widget_destroy(dock);
}

}  // namespace
}  // namespace bridge_test
