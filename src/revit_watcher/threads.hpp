#pragma once

#include "desktop/app.hpp"

namespace vemra::revit_watcher {

// The body of revit_server_thread: serves the loopback endpoint until the
// server stops, or returns at once after reporting a failed bind.
void revit_server(desktop::AppHandle app);

// The body of activity_watcher_thread: one pass every 15 seconds, forever.
void activity_watcher(desktop::AppHandle app);

}  // namespace vemra::revit_watcher
