/*
 * Places, shows and hides the tray panel window. panel_position_above computes a position from the
 * icon point, the panel's outer size and an optional work area, and position_panel gathers those
 * from the window and moves it. toggle_panel and the focus handler show and hide the panel. Window
 * failures are discarded, so the panel stays as it was.
 */
#include "shell/panel.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <variant>

namespace vemra::shell {
namespace {

// NaN and negatives become 0; with no work area known, only the screen origin bounds the panel.
double raised_to_zero(double value) {
  return std::isnan(value) ? 0.0 : std::max(value, 0.0);
}

// `start` moved as little as keeps [start, start + length) inside the span
// of `span_length` from `span_start`; the span's start when it is shorter.
double kept_inside(double start, double length, std::int32_t span_start,
                   std::uint32_t span_length) {
  const double low = span_start;
  const double high = low + static_cast<double>(span_length) - length;
  if (std::isnan(start)) return low;
  // Example: span 0..1920, length 300: high is 1620, so 1750 becomes 1620 and -40 becomes 0; when
  // the length exceeds the span, high falls below low and the max yields low.
  return std::max(std::min(start, high), low);
}

// Clamps to the int32 range before casting, since casting an out-of-range double is undefined; NaN
// gives 0.
std::int32_t saturated(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

struct PositionAsFloats {
  double x;
  double y;
  PositionAsFloats operator()(const desktop::PhysicalPosition& p) const {
    return {static_cast<double>(p.x), static_cast<double>(p.y)};
  }
  PositionAsFloats operator()(const desktop::LogicalPosition& p) const { return {p.x, p.y}; }
};

}  // namespace

std::shared_ptr<desktop::Window> get_panel_window(desktop::App& app) {
  return app.find_window(PANEL_LABEL);
}

desktop::PhysicalPosition panel_position_above(
    const desktop::ScreenPosition& icon, desktop::PhysicalSize panel_outer_size,
    const std::optional<desktop::PhysicalRect>& work_area) {
  const auto [ix, iy] = std::visit(PositionAsFloats{}, icon);
  const double width = panel_outer_size.width;
  const double height = panel_outer_size.height;
  // Example: icon at (1000, 1040), panel 300 by 400: x = 1000 - 150 = 850 and y = 1040 - 400 - 8 =
  // 632.
  double x = ix + width * -0.5;
  double y = (iy - height) + -PANEL_TRAY_GAP;
  if (work_area) {
    x = kept_inside(x, width, work_area->position.x, work_area->size.width);
    y = kept_inside(y, height, work_area->position.y, work_area->size.height);
  } else {
    x = raised_to_zero(x);
    y = raised_to_zero(y);
  }
  // std::round rounds halves away from zero.
  return {saturated(std::round(x)), saturated(std::round(y))};
}

void position_panel(desktop::Window& panel, const desktop::ScreenPosition& icon) {
  auto size = panel.outer_size();
  if (!size) return;
  const auto [ix, iy] = std::visit(PositionAsFloats{}, icon);
  // The work area is looked up at the icon's rounded point; if that lookup fails, the panel is
  // only kept at non-negative coordinates.
  auto area = panel.work_area_at({saturated(std::round(ix)), saturated(std::round(iy))});
  (void)panel.move(panel_position_above(
      icon, size.value(),
      area ? std::optional<desktop::PhysicalRect>(area.value()) : std::nullopt));
}

void toggle_panel(desktop::Window& panel) {
  auto visible = panel.is_visible();
  if (visible && visible.value()) {
    (void)panel.hide();
    return;
  }
  (void)panel.show();
  (void)panel.focus();
}

void on_panel_window_event(const std::shared_ptr<desktop::Window>& panel,
                           const desktop::WindowEvent& event) {
  if (event.kind == desktop::WindowEventKind::focus_changed && !event.focused) {
    (void)panel->hide();
  }
}

}  // namespace vemra::shell
