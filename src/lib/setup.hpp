#pragma once

#include <functional>
#include <string>

#include "desktop/app.hpp"

namespace vemra::shell {

inline constexpr const char* TRAY_ICON_ID = "main";
inline constexpr const char* REVIT_SERVER_THREAD = "revit_server_thread";
inline constexpr const char* ACTIVITY_WATCHER_THREAD = "activity_watcher_thread";

// What setup_app starts; the program uses the monitor's two thread bodies,
// tests may pass their own.
struct SetupParts {
  // Starts a detached thread of the given name running the body.
  std::function<Status(const std::string& name, std::function<void()> body)> spawn_thread;
  std::function<void(desktop::AppHandle app)> revit_server;
  std::function<void(desktop::AppHandle app)> activity_watcher;
};

SetupParts default_setup_parts();

// The setup hook: starts the monitor threads, builds the tray and makes the
// panel hide when it loses the focus. A thread that cannot be started ends
// the process with the fatal start-up failure.
Status setup_app(const desktop::AppHandle& app);
Status setup_app_with(const desktop::AppHandle& app, const SetupParts& parts);

}  // namespace vemra::shell
