#pragma once

#include <string>
#include <vector>

namespace vemra::revit_watcher {

struct WatchedApp {
  std::string name;                     // executable file name, lower case
  std::vector<std::string> extensions;  // document extensions, lower case with the dot
};

inline const std::vector<WatchedApp> WATCHED_APPS = {
    {"revit.exe", {".rvt", ".rfa", ".rte"}},
    {"sketchup.exe", {".skp"}},
};

}  // namespace vemra::revit_watcher
