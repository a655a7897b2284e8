#pragma once

#include <string>

#include "context/build_settings.hpp"
#include "desktop/app.hpp"
#include "frontend/bridge_names.hpp"

namespace vemra::shell {

// The address of the service's web office, the same build setting as the
// front end's WEB_OFFICE_ADDRESS.
inline constexpr const char* WEB_OFFICE_ADDRESS = context::build_settings::web_office_address;

inline constexpr const char* NAVIGATE_EVENT = bridge_names::NAVIGATE_EVENT_CHANNEL;

// The tray menu handler: "open", "settings" and "quit"; other ids do nothing.
void on_tray_menu_event(desktop::App& app, const std::string& menu_id);

// The tray icon handler: a released left click places the hidden panel above
// the icon and toggles it; every other event is ignored.
void on_tray_icon_event(desktop::App& app, const desktop::TrayEvent& event);

// Single-call entries of the two handlers.
void on_tray_menu_event_once(desktop::App& app, std::string menu_id);
void on_tray_icon_event_once(desktop::App& app, desktop::TrayEvent event);

}  // namespace vemra::shell
