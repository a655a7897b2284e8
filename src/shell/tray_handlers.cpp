/*
 * Reacts to tray menu choices and tray icon clicks by showing, placing or hiding the panel,
 * opening the web office address or exiting with code 0.
 */
#include "shell/tray_handlers.hpp"

#include "shell/panel.hpp"

namespace vemra::shell {

void on_tray_menu_event(desktop::App& app, const std::string& menu_id) {
  if (menu_id == "settings") {
    // The navigation event goes to every window before the panel shows, so the panel opens on
    // settings; without a panel nothing happens, not even the event.
    auto panel = get_panel_window(app);
    if (!panel) return;
    (void)app.emit_to_all(NAVIGATE_EVENT, desktop::Json("settings"));
    (void)panel->show();
    (void)panel->focus();
  } else if (menu_id == "open") {
    (void)app.open_url(WEB_OFFICE_ADDRESS);
  } else if (menu_id == "quit") {
    app.exit(0);
  }
}

void on_tray_icon_event(desktop::App& app, const desktop::TrayEvent& event) {
  if (event.kind != desktop::TrayEventKind::click || event.button != desktop::MouseButton::left ||
      event.button_state != desktop::ButtonState::up) {
    return;
  }
  auto panel = get_panel_window(app);
  if (!panel) return;
  auto visible = panel->is_visible();
  // Only a hidden panel, or one whose visibility is unknown, is moved; a visible one is about to
  // be hidden by the toggle.
  if (!visible || !visible.value()) position_panel(*panel, event.rect.position);
  toggle_panel(*panel);
}

// Each takes its event over, as the shell hands it, and passes it on.
void on_tray_menu_event_once(desktop::App& app,
                             std::string menu_id) {  // NOLINT(performance-unnecessary-value-param)
  on_tray_menu_event(app, menu_id);
}

void on_tray_icon_event_once(
    desktop::App& app, desktop::TrayEvent event) {  // NOLINT(performance-unnecessary-value-param)
  on_tray_icon_event(app, event);
}

}  // namespace vemra::shell
