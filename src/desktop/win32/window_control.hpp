#pragma once

#include <optional>
#include <string>
#include <vector>

#include "desktop/command_groups/window_control.hpp"

namespace vemra::desktop::win32 {

class Win32AppWindow;

// The window group's view of one Win32 window, in physical pixels.
class Win32WindowControl final : public core::WindowControl {
 public:
  explicit Win32WindowControl(Win32AppWindow& window) : window_(window) {}

  std::string label() const override;
  core::WindowState state() override;
  PhysicalPosition cursor_position() override;
  std::vector<core::MonitorInfo> monitors() override;
  std::optional<core::MonitorInfo> current_monitor() override;
  std::optional<core::MonitorInfo> primary_monitor() override;

 protected:
  bool pointer_pressed() override;
  void start_dragging_impl() override;
  void toggle_maximize_impl() override;

 private:
  Win32AppWindow& window_;
};

}  // namespace vemra::desktop::win32
