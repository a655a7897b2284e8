#pragma once

#include <gdk/gdk.h>

namespace vemra::desktop::gtk {

// Gives a mapped window the keyboard focus with the X server's current time,
// which window managers honour where a focus request without a time is refused.
void focus_with_server_time(GdkWindow* window);

// Whether the X input focus is on this window or inside it. A window manager
// that grabs the keyboard for a move leaves the focus where it was, while the
// window still gets a focus-out for the grab.
bool holds_input_focus(GdkWindow* window);

}  // namespace vemra::desktop::gtk
