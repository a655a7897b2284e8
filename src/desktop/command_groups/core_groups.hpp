#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "context/app_context.hpp"
#include "desktop/bridge/page_listeners.hpp"
#include "desktop/command_groups/window_control.hpp"
#include "desktop/service.hpp"

namespace vemra::desktop::core {

// Delivers an event emitted by a page: to every listener, or only to the
// pages of one window when a target label is given.
using PageEmitter = std::function<void(const std::optional<std::string>& target_label,
                                       const std::string& event, const Json& payload)>;

// The shell's built-in command groups, invoked as "plugin:GROUP|COMMAND".
std::unique_ptr<Service> make_event_group(PageListeners& listeners, PageEmitter emit);
std::unique_ptr<Service> make_window_group(WindowDirectory& windows);
std::unique_ptr<Service> make_app_group(const context::AppContext& context);
std::unique_ptr<Service> make_path_group();
// Closes resource ids handed out by the services that own them.
std::unique_ptr<Service> make_resources_group(std::vector<Service*> owners);
// image, menu, tray, webview: every command rejected as unsupported.
std::vector<std::unique_ptr<Service>> make_unsupported_groups();

// Whether an event name is one the shell carries: letters, digits, '-', '/', ':', '_'.
bool valid_event_name(const std::string& name);

}  // namespace vemra::desktop::core
