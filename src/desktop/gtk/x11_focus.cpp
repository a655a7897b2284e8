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

bool holds_input_focus(GdkWindow* window) {
  if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return false;
  Display* display = GDK_WINDOW_XDISPLAY(window);
  const Window target = GDK_WINDOW_XID(window);
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  while (focus != None && focus != PointerRoot) {
    if (focus == target) return true;
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, focus, &root, &parent, &children, &count) == 0) return false;
    if (children != nullptr) XFree(children);
    if (parent == root) return false;
    focus = parent;
  }
  return false;
}

}  // namespace vemra::desktop::gtk
