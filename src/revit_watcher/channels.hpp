#pragma once

#include "frontend/bridge_names.hpp"

namespace vemra::revit_watcher {

using bridge_names::IDLE_EVENT_CHANNEL;
using bridge_names::REVIT_EVENT_CHANNEL;

}  // namespace vemra::revit_watcher
