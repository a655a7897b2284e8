#pragma once

#include <gdk/gdk.h>

namespace vemra::desktop::gtk {

// Gives a mapped window the keyboard focus with the X server's current time,
// which window managers honour where a focus request without a time is refused.
void focus_with_server_time(GdkWindow* window);

}  // namespace vemra::desktop::gtk
