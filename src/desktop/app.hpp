#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "os/result.hpp"

namespace vemra::desktop {

// Objects keep their members in insertion order, so records go out as they were built.
using Json = nlohmann::ordered_json;

struct PhysicalPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const PhysicalPosition&) const = default;
};

struct LogicalPosition {
  double x = 0;
  double y = 0;
  bool operator==(const LogicalPosition&) const = default;
};

using ScreenPosition = std::variant<PhysicalPosition, LogicalPosition>;

struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const PhysicalSize&) const = default;
};

struct PhysicalRect {
  PhysicalPosition position;  // top-left corner
  PhysicalSize size;
  bool operator==(const PhysicalRect&) const = default;
};

// A decoded image, 8-bit RGBA, row after row.
struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

enum class WindowEventKind {
  focus_changed,
  moved,
  resized,
  close_requested,
  destroyed,
  scale_factor_changed,
  theme_changed,
  drag_drop,
};

struct WindowEvent {
  WindowEventKind kind = WindowEventKind::focus_changed;
  bool focused = false;  // for focus_changed
};

// A window of the application. Operations run on the main thread.
class Window {
 public:
  virtual ~Window() = default;
  virtual std::string label() const = 0;
  virtual Result<bool> is_visible() = 0;
  virtual Result<PhysicalSize> outer_size() = 0;
  virtual Status show() = 0;
  virtual Status hide() = 0;
  virtual Status focus() = 0;
  virtual Status move(PhysicalPosition position) = 0;
  // The work area (the screen less the task bars and docks) of the monitor
  // that holds `point`, or of the monitor nearest to it.
  virtual Result<PhysicalRect> work_area_at(PhysicalPosition point) = 0;
  // Registers a handler for the window's events, kept for the window's life.
  virtual void watch_events(std::function<void(const WindowEvent&)> handler) = 0;
};

enum class TrayEventKind { click, double_click, pointer_entered, pointer_moved, pointer_left };
enum class MouseButton { left, right, middle };
enum class ButtonState { up, down };

struct TrayIconRect {
  ScreenPosition position;  // top-left corner
  PhysicalSize size;
};

struct TrayEvent {
  std::string id;
  TrayEventKind kind = TrayEventKind::click;
  MouseButton button = MouseButton::left;
  ButtonState button_state = ButtonState::up;
  TrayIconRect rect;
  ScreenPosition pointer;
};

struct MenuItemSpec {
  std::string id;
  std::string text;
  bool enabled = true;
  std::optional<std::string> accelerator;
};

class MenuItem {
 public:
  virtual ~MenuItem() = default;
  virtual std::string id() const = 0;
};

class Menu {
 public:
  virtual ~Menu() = default;
};

class App;

struct TrayIconSpec {
  std::string id;
  Image image;
  std::string tooltip;
  std::shared_ptr<Menu> menu;
  bool menu_on_left_click = true;
  // Called with the id of the chosen menu item.
  std::function<void(App& app, const std::string& menu_id)> on_menu_event;
  std::function<void(App& app, const TrayEvent& event)> on_tray_event;
};

class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  virtual std::string id() const = 0;
  virtual Status set_image(const Image& image) = 0;
  virtual Status set_tooltip(const std::string& text) = 0;
};

using ListenerId = std::uint64_t;

// The running application. A handle to it (AppHandle) is cheap to copy and may
// be kept by any thread; emit_to_all and post are safe from any thread, every
// other operation belongs to the main thread.
class App {
 public:
  virtual ~App() = default;

  // Runs `task` on the main loop, after the work posted before it. Work posted
  // once the loop has stopped never runs.
  virtual void post(std::function<void()> task) = 0;

  // Sends an event to every web view's listeners and every native listener.
  virtual Status emit_to_all(const std::string& event, const Json& payload) = 0;
  // Native listeners of an event; handlers run on the main thread.
  virtual ListenerId listen(const std::string& event,
                            std::function<void(const Json& payload)> handler) = 0;
  virtual void unlisten(ListenerId id) = 0;

  virtual std::shared_ptr<Window> find_window(const std::string& label) = 0;

  virtual Result<std::shared_ptr<MenuItem>> create_menu_item(const MenuItemSpec& spec) = 0;
  virtual Result<std::shared_ptr<Menu>> create_menu(
      const std::vector<std::shared_ptr<MenuItem>>& items) = 0;
  // Registers the icon under its id, where find_tray_icon finds it later.
  virtual Result<std::shared_ptr<TrayIcon>> create_tray_icon(TrayIconSpec spec) = 0;
  virtual std::shared_ptr<TrayIcon> find_tray_icon(const std::string& id) = 0;

  virtual Result<std::filesystem::path> resolve_resource_path(const std::string& relative) = 0;
  virtual Result<Image> load_image_file(const std::filesystem::path& path) = 0;

  virtual Status open_url(const std::string& url) = 0;

  // Ends the event loop and the process with the given exit code, once the
  // services' pending work (queued saves) is done or a few seconds have passed.
  virtual void exit(int code) = 0;
  // Finishes the pending work the same way, starts a new copy of the program
  // and ends this one with 0; an error when the new copy cannot start (this
  // one then goes on).
  virtual Status restart() = 0;
};

using AppHandle = std::shared_ptr<App>;

}  // namespace vemra::desktop
