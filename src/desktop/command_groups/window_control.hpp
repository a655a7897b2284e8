#pragma once

#include <optional>
#include <string>
#include <vector>

#include "desktop/app.hpp"

namespace vemra::desktop::core {

struct MonitorInfo {
  std::string name;
  PhysicalPosition position;
  PhysicalSize size;
  double scale_factor = 1;
};

// What the window group reads of a window, in physical pixels.
struct WindowState {
  std::string title;
  PhysicalPosition inner_position;
  PhysicalPosition outer_position;
  PhysicalSize inner_size;
  PhysicalSize outer_size;
  double scale_factor = 1;
  bool visible = false;
  bool focused = false;
  bool decorated = true;
  bool resizable = true;
  bool maximized = false;
  bool minimized = false;
  bool fullscreen = false;
  bool always_on_top = false;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool enabled = true;
  std::string theme;  // "light" or "dark"
};

// The calling page's window as the window group sees it; main thread only.
// The rules of dragging and maximising are kept here; the backend moves the window.
class WindowControl {
 public:
  virtual ~WindowControl() = default;
  virtual std::string label() const = 0;
  virtual WindowState state() = 0;
  // Starts a move of the window with the pointer press that is under way.
  Status start_dragging() {
    if (!pointer_pressed()) return Error{"no pointer press to drag the window with"};
    start_dragging_impl();
    return {};
  }
  // Maximises or restores a resizable, maximisable window; leaves any other alone.
  Status toggle_maximize() {
    const WindowState now = state();
    if (now.resizable && now.maximizable) toggle_maximize_impl();
    return {};
  }
  virtual PhysicalPosition cursor_position() = 0;
  virtual std::vector<MonitorInfo> monitors() = 0;
  virtual std::optional<MonitorInfo> current_monitor() = 0;
  virtual std::optional<MonitorInfo> primary_monitor() = 0;

 protected:
  // Whether the left button is held down on the window now.
  virtual bool pointer_pressed() = 0;
  // Moves the window with the pointer press under way.
  virtual void start_dragging_impl() = 0;
  // Maximises the window, or restores it when it is maximised.
  virtual void toggle_maximize_impl() = 0;
};

// Finds the window of a label, and lists every window's label.
class WindowDirectory {
 public:
  virtual ~WindowDirectory() = default;
  virtual WindowControl* window_control(const std::string& label) = 0;
  virtual std::vector<std::string> window_labels() = 0;
};

}  // namespace vemra::desktop::core
