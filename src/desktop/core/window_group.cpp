#include "desktop/call_args.hpp"
#include "desktop/core/core_groups.hpp"
#include "desktop/services/unsupported.hpp"

namespace vemra::desktop::core {
namespace {

Json position_json(PhysicalPosition p) {
  return Json{{"x", p.x}, {"y", p.y}};
}
Json size_json(PhysicalSize s) {
  return Json{{"width", s.width}, {"height", s.height}};
}

Json monitor_json(const std::optional<MonitorInfo>& monitor) {
  if (!monitor) return nullptr;
  return Json{{"name", monitor->name},
              {"position", position_json(monitor->position)},
              {"size", size_json(monitor->size)},
              {"scaleFactor", monitor->scale_factor}};
}

bool contains_point(const MonitorInfo& m, double x, double y) {
  return x >= m.position.x && y >= m.position.y && x < m.position.x + double(m.size.width) &&
         y < m.position.y + double(m.size.height);
}

// Queries, toggle-maximise and dragging of the calling page's own window.
class WindowGroup final : public Service {
 public:
  explicit WindowGroup(WindowDirectory& windows) : windows_(windows) {}
  std::string name() const override { return "window"; }

  bool handle(const std::string& command, CommandCall& call) override {
    if (command == "get_all_windows") {
      call.resolve(windows_.window_labels());
      return true;
    }
    if (command == "activity_name" || command == "scene_identifier") {
      call.reject(services::unsupported_command_text(name(), command));
      return true;
    }
    WindowControl* window = windows_.window_control(call.window_label());
    if (window == nullptr) {
      call.reject("window not found");
      return true;
    }
    if (command == "start_dragging") {
      call.answer_status(window->start_dragging());
    } else if (command == "internal_toggle_maximize") {
      call.answer_status(window->toggle_maximize());
    } else if (command == "cursor_position") {
      call.resolve(position_json(window->cursor_position()));
    } else if (command == "current_monitor") {
      call.resolve(monitor_json(window->current_monitor()));
    } else if (command == "primary_monitor") {
      call.resolve(monitor_json(window->primary_monitor()));
    } else if (command == "available_monitors") {
      Json list = Json::array();
      for (const auto& monitor : window->monitors()) list.push_back(monitor_json(monitor));
      call.resolve(list);
    } else if (command == "monitor_from_point") {
      monitor_from_point(*window, call);
    } else {
      return query(window->state(), command, call);
    }
    return true;
  }

 private:
  static void monitor_from_point(WindowControl& window, CommandCall& call) {
    const Json& args = call.args();
    if (!args.is_object() || !args.contains("x") || !args["x"].is_number() || !args.contains("y") ||
        !args["y"].is_number()) {
      call.reject(invalid_argument_text(call.command(), "x", "x and y must be numbers"));
      return;
    }
    double x = args["x"].get<double>(), y = args["y"].get<double>();
    for (const auto& monitor : window.monitors()) {
      if (contains_point(monitor, x, y)) {
        call.resolve(monitor_json(monitor));
        return;
      }
    }
    call.resolve(nullptr);
  }

  static bool query(const WindowState& s, const std::string& command, CommandCall& call) {
    if (command == "title")
      call.resolve(s.title);
    else if (command == "inner_position")
      call.resolve(position_json(s.inner_position));
    else if (command == "outer_position")
      call.resolve(position_json(s.outer_position));
    else if (command == "inner_size")
      call.resolve(size_json(s.inner_size));
    else if (command == "outer_size")
      call.resolve(size_json(s.outer_size));
    else if (command == "scale_factor")
      call.resolve(s.scale_factor);
    else if (command == "is_visible")
      call.resolve(s.visible);
    else if (command == "is_focused")
      call.resolve(s.focused);
    else if (command == "is_decorated")
      call.resolve(s.decorated);
    else if (command == "is_resizable")
      call.resolve(s.resizable);
    else if (command == "is_maximized")
      call.resolve(s.maximized);
    else if (command == "is_minimized")
      call.resolve(s.minimized);
    else if (command == "is_fullscreen")
      call.resolve(s.fullscreen);
    else if (command == "is_always_on_top")
      call.resolve(s.always_on_top);
    else if (command == "is_maximizable")
      call.resolve(s.maximizable);
    else if (command == "is_minimizable")
      call.resolve(s.minimizable);
    else if (command == "is_closable")
      call.resolve(s.closable);
    else if (command == "is_enabled")
      call.resolve(s.enabled);
    else if (command == "theme")
      call.resolve(s.theme);
    else
      return false;
    return true;
  }

  WindowDirectory& windows_;
};

}  // namespace

std::unique_ptr<Service> make_window_group(WindowDirectory& windows) {
  return std::make_unique<WindowGroup>(windows);
}

}  // namespace vemra::desktop::core
