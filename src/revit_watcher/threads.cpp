#include "revit_watcher/threads.hpp"

namespace vemra::revit_watcher {

void revit_server(desktop::AppHandle app) { (void)app; }

void activity_watcher(desktop::AppHandle app) { (void)app; }

}  // namespace vemra::revit_watcher
