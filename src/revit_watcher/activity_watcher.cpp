#include "revit_watcher/activity_watcher.hpp"

#include <thread>

#include "os/input_idle.hpp"
#include "os/processes.hpp"
#include "revit_watcher/title_parser.hpp"
#include "revit_watcher/watched_apps.hpp"

namespace vemra::revit_watcher {

WatcherEnvironment system_watcher_environment(desktop::AppHandle app) {
  return WatcherEnvironment{
      .sleep = [](std::chrono::seconds duration) { std::this_thread::sleep_for(duration); },
      .now = [] { return std::chrono::system_clock::now(); },
      .milliseconds_since_last_input = [] { return os::milliseconds_since_last_input(); },
      .which_processes_run =
          [](std::span<const std::string_view> names) { return os::which_processes_run(names); },
      .foreground_app = [] { return os::foreground_app(); },
      .emit = app_emitter(std::move(app)),
  };
}

ActivityWatcher::ActivityWatcher(WatcherEnvironment environment) : env_(std::move(environment)) {}

void ActivityWatcher::run_pass() {
  check_idle();
  report_closed_tools();
  report_document_in_front();
}

void ActivityWatcher::run_forever() {
  for (;;) {
    env_.sleep(std::chrono::seconds(WATCH_INTERVAL_SECS));
    try {
      run_pass();
    } catch (...) {
      // Nothing the pass meets may end the thread.
      ++failed_passes_;
    }
  }
}

std::string ActivityWatcher::now_stamp() const {
  return utc_time_stamp(env_.now());
}

void ActivityWatcher::check_idle() {
  const auto idle = env_.milliseconds_since_last_input();
  if (!idle) return;
  const bool is_idle = *idle >= IDLE_THRESHOLD_MS;
  if (is_idle && !was_idle_) {
    send_idle_event(env_.emit, IdleEvent{IDLE_DETECTED, *idle / MS_PER_MINUTE, now_stamp()});
  }
  was_idle_ = is_idle;
}

// Only a tool with a remembered document can give an event here, so only those
// are looked for, all in one walk, and none while nothing is remembered.
void ActivityWatcher::report_closed_tools() {
  std::vector<std::string_view> remembered;
  for (const auto& app : WATCHED_APPS) {
    if (last_doc_by_app_.contains(app.name)) remembered.push_back(app.name);
  }
  if (remembered.empty()) return;
  const std::vector<bool> running = env_.which_processes_run(remembered);
  for (std::size_t i = 0; i < remembered.size(); ++i) {
    if (i < running.size() && running[i]) continue;
    const auto entry = last_doc_by_app_.find(std::string(remembered[i]));
    DocEvent closed{DOC_CLOSED, std::move(entry->second), std::nullopt, ""};
    last_doc_by_app_.erase(entry);
    closed.timestamp = now_stamp();
    send_doc_event(env_.emit, closed);
  }
}

void ActivityWatcher::report_document_in_front() {
  const auto front = env_.foreground_app();
  if (!front) return;
  for (const auto& app : WATCHED_APPS) {
    if (app.name != front->exe_name) continue;
    std::string doc = parse_title(front->window_title, app.extensions);
    last_doc_by_app_[app.name] = doc;
    send_doc_event(env_.emit, DocEvent{DOC_CHANGED, std::move(doc), std::nullopt, now_stamp()});
    return;
  }
}

}  // namespace vemra::revit_watcher
