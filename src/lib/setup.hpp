#pragma once

#include "desktop/app.hpp"

namespace vemra::shell {

// The setup hook: starts the monitor threads, builds the tray and makes the
// panel hide when it loses the focus.
Status setup_app(const desktop::AppHandle& app);

}  // namespace vemra::shell
