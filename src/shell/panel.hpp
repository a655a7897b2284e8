#pragma once

#include <memory>
#include <optional>

#include "desktop/app.hpp"

namespace vemra::shell {

inline constexpr const char* PANEL_LABEL = "panel";
// Pixels between the panel's bottom edge and the top of the tray icon.
inline constexpr double PANEL_TRAY_GAP = 8.0;

// The panel window, or null when the context defines none.
std::shared_ptr<desktop::Window> get_panel_window(desktop::App& app);

// Where the panel goes for a tray icon at `icon`: its horizontal middle on the
// icon's left edge, its bottom edge PANEL_TRAY_GAP above the icon, then moved
// as little as keeps the whole panel inside `work_area` (the work area of the
// icon's monitor), its top-left corner first when it is larger. Without a
// work area no coordinate goes below 0.
desktop::PhysicalPosition panel_position_above(
    const desktop::ScreenPosition& icon, desktop::PhysicalSize panel_outer_size,
    const std::optional<desktop::PhysicalRect>& work_area);

// Moves the panel above the tray icon, inside the work area of the icon's
// monitor; failures leave it where it is.
void position_panel(desktop::Window& panel, const desktop::ScreenPosition& icon);

// Hides a visible panel; shows and focuses a hidden one. Failures are ignored.
void toggle_panel(desktop::Window& panel);

// The panel's window-event handler: hides the panel when it loses the focus.
void on_panel_window_event(const std::shared_ptr<desktop::Window>& panel,
                           const desktop::WindowEvent& event);

}  // namespace vemra::shell
