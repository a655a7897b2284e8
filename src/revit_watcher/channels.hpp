#pragma once

namespace vemra::revit_watcher {

inline constexpr const char* REVIT_EVENT_CHANNEL = "vemra://revit-event";
inline constexpr const char* IDLE_EVENT_CHANNEL = "vemra://idle-event";

}  // namespace vemra::revit_watcher
