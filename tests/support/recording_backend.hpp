#pragma once

// A backend of the desktop layer that records what it is asked to do and runs
// posted work when the test says so, with windows whose page is the embedded one.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/backend_tray.hpp"
#include "desktop/backend_window.hpp"
#include "desktop/desktop_app.hpp"
#include "support/fake_desktop.hpp"

namespace vemra::testing {

class RecordingWindowControl final : public desktop::core::WindowControl {
 public:
  explicit RecordingWindowControl(std::string label) : label_(std::move(label)) {}
  std::string label() const override { return label_; }
  desktop::core::WindowState state() override { return window_state; }
  desktop::PhysicalPosition cursor_position() override { return {}; }
  std::vector<desktop::core::MonitorInfo> monitors() override { return {}; }
  std::optional<desktop::core::MonitorInfo> current_monitor() override { return std::nullopt; }
  std::optional<desktop::core::MonitorInfo> primary_monitor() override { return std::nullopt; }

  desktop::core::WindowState window_state;
  bool pressed = false;
  // What the window was asked to do.
  CallLog moves;

 protected:
  bool pointer_pressed() override { return pressed; }
  void start_dragging_impl() override { moves.push_back("drag"); }
  void toggle_maximize_impl() override { moves.push_back("toggle maximize"); }

 private:
  std::string label_;
};

// A window whose page is the embedded one; the page functions called on it
// are noted in the shared log.
class RecordingWindow final : public desktop::BackendWindow {
 public:
  RecordingWindow(const std::string& label, std::shared_ptr<CallLog> log)
      : desktop::BackendWindow(label), control_(label), log_(std::move(log)) {}
  Result<bool> is_visible() override { return false; }
  Result<desktop::PhysicalSize> outer_size() override { return desktop::PhysicalSize{}; }
  Status show() override { return {}; }
  Status hide() override { return {}; }
  Status focus() override { return {}; }
  Status move(desktop::PhysicalPosition) override { return {}; }
  Result<desktop::PhysicalRect> work_area_at(desktop::PhysicalPosition) override {
    return desktop::PhysicalRect{};
  }
  desktop::core::WindowControl& control() override { return control_; }
  std::string page_url() override { return url; }
  void call_page_function(const std::string& function, const std::string& argument,
                          std::function<void()> done) override {
    log_->push_back(label() + " " + function + " " + argument);
    if (busy) {
      unfinished.push_back(std::move(done));
    } else {
      done();
    }
  }
  // The page runs what it was given and takes its calls at once again.
  void catch_up() {
    busy = false;
    auto calls = std::move(unfinished);
    unfinished.clear();
    for (auto& done : calls) done();
  }

  std::string url = "tandem://localhost/index.html";
  // A busy page leaves its calls unfinished until catch_up.
  bool busy = false;
  std::vector<std::function<void()>> unfinished;

 private:
  RecordingWindowControl control_;
  std::shared_ptr<CallLog> log_;
};

// A tray icon that notes the images it shows; the test plays the user's part.
class RecordingTrayIcon final : public desktop::BackendTrayIcon {
 public:
  RecordingTrayIcon(desktop::App& app, desktop::TrayIconSpec spec, std::shared_ptr<CallLog> log)
      : desktop::BackendTrayIcon(app, std::move(spec)), log_(std::move(log)) {}
  Status set_tooltip(const std::string&) override { return {}; }

  void press(desktop::TrayEvent event) { report(std::move(event)); }
  bool gesture_opens_menu(desktop::MenuGesture gesture) const { return opens_menu(gesture); }
  void choose(const std::string& item) { menu_item_chosen(item); }

 protected:
  Status set_image_impl(const desktop::Image& image) override {
    log_->push_back("set_image " + name_of(image));
    return {};
  }

 private:
  std::shared_ptr<CallLog> log_;
};

class RecordingBackend final : public desktop::DesktopApp {
 public:
  RecordingBackend(desktop::ApplicationBuilder builder, context::AppContext context)
      : desktop::DesktopApp(std::move(builder), std::move(context)) {}

  // Runs the work posted so far, and the work it posts in turn.
  void run_posted() { posted_.run(); }
  void message(const std::string& label, const std::string& text) { page_message(label, text); }
  RecordingWindow& window(const std::string& label) { return *windows.at(label); }

  std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
  std::map<std::string, std::shared_ptr<RecordingWindow>> windows;
  std::optional<std::string> fail_window;
  std::string page_script;

 protected:
  void post_impl(std::function<void()> task) override { posted_.post(std::move(task)); }
  void run_loop_impl() override {
    quit_ = false;
    while (!quit_) run_posted();
  }
  void quit_loop_impl() override { quit_ = true; }
  std::string message_channel_impl() const override { return "window.recordingChannel"; }
  Result<std::shared_ptr<desktop::BackendWindow>> create_window_impl(
      const context::WindowConfig& config, const std::string& script,
      const std::string& url) override {
    log->push_back("create_window " + config.label + " " + url);
    if (fail_window) return Error{*fail_window};
    page_script = script;
    auto window = std::make_shared<RecordingWindow>(config.label, log);
    windows[config.label] = window;
    return std::shared_ptr<desktop::BackendWindow>(window);
  }
  Result<std::shared_ptr<desktop::BackendMenuItem>> create_menu_item_impl(
      const desktop::MenuItemSpec& spec) override {
    log->push_back("create_menu_item " + spec.id);
    return std::make_shared<desktop::BackendMenuItem>(spec);
  }
  Result<std::shared_ptr<desktop::BackendMenu>> create_menu_impl(
      const std::vector<std::shared_ptr<desktop::BackendMenuItem>>& items) override {
    std::string line = "create_menu";
    for (const auto& item : items) line.append(" ").append(item->id());
    log->push_back(line);
    return std::make_shared<desktop::BackendMenu>();
  }
  Result<std::shared_ptr<desktop::BackendTrayIcon>> create_tray_icon_impl(
      desktop::TrayIconSpec spec) override {
    log->push_back("create_tray_icon " + spec.id);
    return std::shared_ptr<desktop::BackendTrayIcon>(
        std::make_shared<RecordingTrayIcon>(*this, std::move(spec), log));
  }
  Result<desktop::Image> load_image_file_impl(const std::filesystem::path& path) override {
    return Error{"no image at " + path.generic_string()};
  }

 private:
  PostedWork posted_;
  bool quit_ = false;
};

}  // namespace vemra::testing
