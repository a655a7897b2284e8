#include "desktop/command_groups/core_groups.hpp"
#include "desktop/command_table.hpp"
#include "desktop/services/unsupported.hpp"
#include "frontend/bridge_names.hpp"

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
  std::string name() const override { return bridge_names::WINDOW_SERVICE; }
  bool handle(const std::string& command, CommandCall& call) override {
    return commands_.run(command, call);
  }

 private:
  // A command on the calling page's window, which must exist.
  template <class Handler, class... Args>
  CommandTable::Entry on_window(std::string name, Handler handler, Args... args) {
    return command(
        std::move(name),
        [this, handler](CommandCall& call, auto... values) {
          WindowControl* window = windows_.window_control(call.window_label());
          if (window == nullptr) {
            call.reject("window not found");
            return;
          }
          handler(call, *window, std::move(values)...);
        },
        args...);
  }

  // A query answered from the window's state.
  template <class Read>
  CommandTable::Entry query(std::string name, Read read) {
    return on_window(std::move(name), [read](CommandCall& call, WindowControl& window) {
      call.resolve(read(window.state()));
    });
  }

  CommandTable::Entry unsupported(const std::string& command_name) const {
    return command(command_name, [this, command_name](CommandCall& call) {
      call.reject(services::unsupported_command_text(name(), command_name));
    });
  }

  WindowDirectory& windows_;
  const CommandTable commands_{
      command("get_all_windows",
              [this](CommandCall& call) { call.resolve(windows_.window_labels()); }),
      unsupported("activity_name"),
      unsupported("scene_identifier"),
      on_window(
          bridge_names::WINDOW_START_DRAGGING_COMMAND,
          [](CommandCall& call, WindowControl& w) { call.answer_status(w.start_dragging()); }),
      on_window(
          bridge_names::WINDOW_TOGGLE_MAXIMIZE_COMMAND,
          [](CommandCall& call, WindowControl& w) { call.answer_status(w.toggle_maximize()); }),
      on_window("cursor_position",
                [](CommandCall& call, WindowControl& w) {
                  call.resolve(position_json(w.cursor_position()));
                }),
      on_window("current_monitor",
                [](CommandCall& call, WindowControl& w) {
                  call.resolve(monitor_json(w.current_monitor()));
                }),
      on_window("primary_monitor",
                [](CommandCall& call, WindowControl& w) {
                  call.resolve(monitor_json(w.primary_monitor()));
                }),
      on_window("available_monitors",
                [](CommandCall& call, WindowControl& w) {
                  Json list = Json::array();
                  for (const auto& monitor : w.monitors()) list.push_back(monitor_json(monitor));
                  call.resolve(list);
                }),
      on_window(
          "monitor_from_point",
          [](CommandCall& call, WindowControl& w, double x, double y) {
            for (const auto& monitor : w.monitors()) {
              if (contains_point(monitor, x, y)) {
                call.resolve(monitor_json(monitor));
                return;
              }
            }
            call.resolve(nullptr);
          },
          arg<double>("x"), arg<double>("y")),
      query("title", [](const WindowState& s) { return Json(s.title); }),
      query("inner_position", [](const WindowState& s) { return position_json(s.inner_position); }),
      query("outer_position", [](const WindowState& s) { return position_json(s.outer_position); }),
      query("inner_size", [](const WindowState& s) { return size_json(s.inner_size); }),
      query("outer_size", [](const WindowState& s) { return size_json(s.outer_size); }),
      query("scale_factor", [](const WindowState& s) { return Json(s.scale_factor); }),
      query("is_visible", [](const WindowState& s) { return Json(s.visible); }),
      query("is_focused", [](const WindowState& s) { return Json(s.focused); }),
      query("is_decorated", [](const WindowState& s) { return Json(s.decorated); }),
      query("is_resizable", [](const WindowState& s) { return Json(s.resizable); }),
      query("is_maximized", [](const WindowState& s) { return Json(s.maximized); }),
      query("is_minimized", [](const WindowState& s) { return Json(s.minimized); }),
      query("is_fullscreen", [](const WindowState& s) { return Json(s.fullscreen); }),
      query("is_always_on_top", [](const WindowState& s) { return Json(s.always_on_top); }),
      query("is_maximizable", [](const WindowState& s) { return Json(s.maximizable); }),
      query("is_minimizable", [](const WindowState& s) { return Json(s.minimizable); }),
      query("is_closable", [](const WindowState& s) { return Json(s.closable); }),
      query("is_enabled", [](const WindowState& s) { return Json(s.enabled); }),
      query("theme", [](const WindowState& s) { return Json(s.theme); }),
  };
};

}  // namespace

std::unique_ptr<Service> make_window_group(WindowDirectory& windows) {
  return std::make_unique<WindowGroup>(windows);
}

}  // namespace vemra::desktop::core
