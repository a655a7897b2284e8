#pragma once

// Small fakes of the desktop layer that record what is done to them, in one
// log shared by the application and its objects.

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "desktop/app.hpp"
#include "desktop/command.hpp"

namespace vemra::testing {

using CallLog = std::vector<std::string>;

// The error a fake operation answers with, when set.
using Failure = std::optional<std::string>;

inline Status status_of(const Failure& failure) {
  if (failure) return Error{*failure};
  return {};
}

class FakeWindow final : public desktop::Window {
 public:
  FakeWindow(std::string label, std::shared_ptr<CallLog> log)
      : label_(std::move(label)), log_(std::move(log)) {}

  std::string label() const override { return label_; }

  Result<bool> is_visible() override {
    log_->push_back(label_ + ".is_visible");
    if (fail_is_visible) return Error{*fail_is_visible};
    return visible;
  }
  Result<desktop::PhysicalSize> outer_size() override {
    log_->push_back(label_ + ".outer_size");
    if (fail_outer_size) return Error{*fail_outer_size};
    return size;
  }
  Status show() override {
    log_->push_back(label_ + ".show");
    if (fail_show) return Error{*fail_show};
    visible = true;
    return {};
  }
  Status hide() override {
    log_->push_back(label_ + ".hide");
    if (fail_hide) return Error{*fail_hide};
    visible = false;
    return {};
  }
  Status focus() override {
    log_->push_back(label_ + ".focus");
    return status_of(fail_focus);
  }
  Status move(desktop::PhysicalPosition to) override {
    log_->push_back(label_ + ".move " + std::to_string(to.x) + "," + std::to_string(to.y));
    if (fail_move) return Error{*fail_move};
    position = to;
    return {};
  }
  Result<desktop::PhysicalRect> work_area_at(desktop::PhysicalPosition point) override {
    log_->push_back(label_ + ".work_area_at " + std::to_string(point.x) + "," +
                    std::to_string(point.y));
    if (!work_area) return Error{"no monitor"};
    return *work_area;
  }
  void watch_events(std::function<void(const desktop::WindowEvent&)> handler) override {
    log_->push_back(label_ + ".watch_events");
    handlers.push_back(std::move(handler));
  }

  void deliver(const desktop::WindowEvent& event) {
    for (const auto& handler : handlers) handler(event);
  }

  bool visible = false;
  desktop::PhysicalSize size{360, 540};
  std::optional<desktop::PhysicalPosition> position;
  // None: the work area cannot be read.
  std::optional<desktop::PhysicalRect> work_area;
  Failure fail_is_visible, fail_outer_size, fail_show, fail_hide, fail_focus, fail_move;
  std::vector<std::function<void(const desktop::WindowEvent&)>> handlers;

 private:
  std::string label_;
  std::shared_ptr<CallLog> log_;
};

class FakeMenuItem final : public desktop::MenuItem {
 public:
  explicit FakeMenuItem(desktop::MenuItemSpec spec) : spec(std::move(spec)) {}
  std::string id() const override { return spec.id; }
  desktop::MenuItemSpec spec;
};

class FakeMenu final : public desktop::Menu {
 public:
  explicit FakeMenu(std::vector<std::shared_ptr<desktop::MenuItem>> items)
      : items(std::move(items)) {}
  std::vector<std::shared_ptr<desktop::MenuItem>> items;
};

class FakeTrayIcon final : public desktop::TrayIcon {
 public:
  FakeTrayIcon(desktop::TrayIconSpec spec, std::shared_ptr<CallLog> log)
      : spec(std::move(spec)),
        image(this->spec.image),
        tooltip(this->spec.tooltip),
        log_(std::move(log)) {}

  std::string id() const override { return spec.id; }
  Status set_image(const desktop::Image& to) override {
    log_->push_back("tray.set_image");
    if (fail_set_image) return Error{*fail_set_image};
    image = to;
    return {};
  }
  Status set_tooltip(const std::string& text) override {
    log_->push_back("tray.set_tooltip " + text);
    if (fail_set_tooltip) return Error{*fail_set_tooltip};
    tooltip = text;
    return {};
  }

  desktop::TrayIconSpec spec;
  desktop::Image image;
  std::string tooltip;
  Failure fail_set_image, fail_set_tooltip;

 private:
  std::shared_ptr<CallLog> log_;
};

// A tray image that tells which file it came from: one pixel per byte of the
// file name, in the red channel.
inline desktop::Image image_named(const std::string& name) {
  desktop::Image image;
  image.width = static_cast<std::uint32_t>(name.size());
  image.height = 1;
  for (char c : name) {
    image.rgba.insert(image.rgba.end(), {static_cast<std::uint8_t>(c), 0, 0, 255});
  }
  return image;
}

inline std::string name_of(const desktop::Image& image) {
  std::string name;
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) name += static_cast<char>(image.rgba[i]);
  return name;
}

struct Emitted {
  std::string event;
  desktop::Json payload;
};

// Work handed to a main loop from any thread, run when the test says so.
class PostedWork {
 public:
  void post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  // Runs the work posted so far, and the work it posts in turn.
  void run() {
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard lock(mutex_);
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
};

class FakeApp final : public desktop::App {
 public:
  FakeApp() : log(std::make_shared<CallLog>()) {
    for (const char* file :
         {"icons/tray/normal.png", "icons/tray/offline.png", "icons/tray/sync-error.png",
          "icons/tray/notifications.png", "icons/tray/timer-active.png"}) {
      image_files[resource_dir / file] = image_named(file);
    }
  }

  std::shared_ptr<FakeWindow> add_window(const std::string& label) {
    auto window = std::make_shared<FakeWindow>(label, log);
    windows[label] = window;
    return window;
  }

  std::shared_ptr<FakeTrayIcon> tray(const std::string& id) {
    auto it = tray_icons.find(id);
    return it == tray_icons.end() ? nullptr : it->second;
  }

  // Work posted from any thread waits until the test runs it, on its own
  // thread, as the main loop would.
  void post(std::function<void()> task) override { posted_.post(std::move(task)); }
  void run_posted() { posted_.run(); }

  Status emit_to_all(const std::string& event, const desktop::Json& payload) override {
    log->push_back("emit " + event + " " + payload.dump());
    emitted.push_back({event, payload});
    return status_of(fail_emit);
  }
  desktop::ListenerId listen(const std::string&,
                             std::function<void(const desktop::Json&)>) override {
    return 0;
  }
  void unlisten(desktop::ListenerId) override {}

  std::shared_ptr<desktop::Window> find_window(const std::string& label) override {
    auto it = windows.find(label);
    return it == windows.end() ? nullptr : it->second;
  }

  Result<std::shared_ptr<desktop::MenuItem>> create_menu_item(
      const desktop::MenuItemSpec& spec) override {
    log->push_back("create_menu_item " + spec.id);
    if (fail_menu_item_id == spec.id) return Error{"menu item failed: " + spec.id};
    return std::shared_ptr<desktop::MenuItem>(std::make_shared<FakeMenuItem>(spec));
  }
  Result<std::shared_ptr<desktop::Menu>> create_menu(
      const std::vector<std::shared_ptr<desktop::MenuItem>>& items) override {
    log->push_back("create_menu");
    if (fail_menu) return Error{*fail_menu};
    return std::shared_ptr<desktop::Menu>(std::make_shared<FakeMenu>(items));
  }
  Result<std::shared_ptr<desktop::TrayIcon>> create_tray_icon(desktop::TrayIconSpec spec) override {
    log->push_back("create_tray_icon " + spec.id);
    if (fail_tray_icon) return Error{*fail_tray_icon};
    auto icon = std::make_shared<FakeTrayIcon>(std::move(spec), log);
    tray_icons[icon->id()] = icon;
    return std::shared_ptr<desktop::TrayIcon>(icon);
  }
  std::shared_ptr<desktop::TrayIcon> find_tray_icon(const std::string& id) override {
    log->push_back("find_tray_icon " + id);
    return tray(id);
  }

  Result<std::filesystem::path> resolve_resource_path(const std::string& relative) override {
    log->push_back("resolve_resource_path " + relative);
    if (fail_resolve) return Error{*fail_resolve};
    return resource_dir / relative;
  }
  Result<desktop::Image> load_image_file(const std::filesystem::path& path) override {
    // Written with forward slashes on every platform.
    log->push_back("load_image_file " + path.generic_string());
    auto it = image_files.find(path);
    if (it == image_files.end()) {
      return Error{"Failed to open file “" + path.generic_string() +
                   "”: No such file or directory"};
    }
    return it->second;
  }

  Status open_url(const std::string& url) override {
    log->push_back("open_url " + url);
    opened_urls.push_back(url);
    return status_of(fail_open_url);
  }

  void exit(int code) override {
    log->push_back("exit " + std::to_string(code));
    exit_code = code;
  }

  Status restart() override {
    log->push_back("restart");
    return status_of(fail_restart);
  }

  std::shared_ptr<CallLog> log;
  std::filesystem::path resource_dir = "/opt/vemra/share";
  std::map<std::filesystem::path, desktop::Image> image_files;
  std::map<std::string, std::shared_ptr<FakeWindow>> windows;
  std::map<std::string, std::shared_ptr<FakeTrayIcon>> tray_icons;
  std::vector<Emitted> emitted;
  std::vector<std::string> opened_urls;
  std::optional<int> exit_code;
  std::string fail_menu_item_id;
  Failure fail_menu, fail_tray_icon, fail_resolve, fail_emit, fail_open_url, fail_restart;

 private:
  PostedWork posted_;
};

// A command call whose answer is kept for the test to read.
struct CapturedCall {
  bool answered = false;
  bool ok = false;
  desktop::Json value;

  desktop::CommandCall make(const std::string& command, desktop::Json args,
                            desktop::AppHandle app) {
    return desktop::CommandCall(command, std::move(args), std::move(app), "panel",
                                [this](bool call_ok, const desktop::Json& answer) {
                                  answered = true;
                                  ok = call_ok;
                                  value = answer;
                                });
  }
};

}  // namespace vemra::testing
