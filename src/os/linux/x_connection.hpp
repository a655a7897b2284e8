#pragma once

#include <xcb/xcb.h>

namespace vemra::os::linux_x {

// The atoms the desktop queries read, interned once per connection.
struct Atoms {
  xcb_atom_t net_active_window = XCB_ATOM_NONE;
  xcb_atom_t net_wm_pid = XCB_ATOM_NONE;
  xcb_atom_t net_wm_name = XCB_ATOM_NONE;
  xcb_atom_t utf8_string = XCB_ATOM_NONE;
  xcb_atom_t compound_text = XCB_ATOM_NONE;
};

struct Connection {
  xcb_connection_t* xcb = nullptr;
  xcb_window_t root = XCB_WINDOW_NONE;
  Atoms atoms;
};

// The calling thread's connection to the display that $DISPLAY names, opened
// on first use and kept for the thread's life: replaced only after it failed
// or when $DISPLAY names another display. Null when none can be opened.
const Connection* thread_connection();

}  // namespace vemra::os::linux_x
