#include "desktop/gtk/x11_focus.hpp"

#include <gdk/gdkx.h>

namespace vemra::desktop::gtk {

void focus_with_server_time(GdkWindow* window) {
  if (window == nullptr) return;
  if (GDK_IS_X11_WINDOW(window)) {
    gdk_window_focus(window, gdk_x11_get_server_time(window));
  } else {
    gdk_window_focus(window, GDK_CURRENT_TIME);
  }
}

}  // namespace vemra::desktop::gtk
