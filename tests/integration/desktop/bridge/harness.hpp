#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/gtk/gtk_desktop_app.hpp"

namespace bridge_test {

using vemra::desktop::Json;

// The folders and recorders the test process was started with.
struct TestEnvironment {
  std::filesystem::path root;
  std::filesystem::path data_home;     // XDG_DATA_HOME: store files, the URL recorder's entry
  std::filesystem::path config_home;   // XDG_CONFIG_HOME: autostart entries, default handlers
  std::filesystem::path opened_urls;   // what the recording URL handler was given, one a line
  std::filesystem::path notify_calls;  // the Notify calls seen on the private bus
};
const TestEnvironment& environment();
// Sets the environment up; called by main before GTK starts.
void prepare_environment();
// Ends the helpers (bus, notification server, monitor); false, with what is
// left named on standard error, when one still runs.
bool stop_environment();

// The program commands of the test shell: "test_echo" answers its arguments,
// "test_record" notes them here and answers null, "test_later" waits here
// until the test answers it.
std::vector<Json>& recorded_calls();
std::vector<std::shared_ptr<vemra::desktop::CommandCall>>& held_calls();

// A web server on loopback standing for any other address: an ephemeral
// port, one page at every path.
std::string foreign_origin();

// Runs the main loop until `done` answers true; false after the timeout.
bool wait_until(const std::function<bool()>& done,
                std::chrono::milliseconds timeout = std::chrono::seconds(10));
// Runs the main loop for a while.
void pump(std::chrono::milliseconds duration);

// The application with its windows "panel" (shown), "other" and "second"
// (hidden, only "second" granted the event commands), all loading the test
// page of the test's own asset table.
class Shell {
 public:
  static Shell& get();

  vemra::desktop::gtk::GtkDesktopApp& app() { return *app_; }
  WebKitWebView* view(const std::string& label = "panel");
  GtkWindow* window(const std::string& label = "panel");

  // An async function body running in the page.
  class Running {
   public:
    bool done() const { return outcome_->done; }
    // Waits for its end; {"ok": true, "value": ...} or {"ok": false, "error": "..."}.
    Json result();

   private:
    friend class Shell;
    struct Outcome {
      bool done = false;
      std::string text;
    };
    std::shared_ptr<Outcome> outcome_ = std::make_shared<Outcome>();
  };
  Running start(const std::string& body, const std::string& label = "panel");
  // Runs an async function body in the page and waits for its answer. The body
  // sees `bridge` and `native`, the page's two globals of the shell's page script.
  Json run(const std::string& body, const std::string& label = "panel");
  // Invokes a command through the page's bridge.
  Json invoke(const std::string& command, const Json& args = Json::object(),
              const std::string& label = "panel");
  // Loads the test page again and waits for its bridge.
  void reload(const std::string& label = "panel");
  void wait_for_bridge(const std::string& label);

 private:
  Shell();
  std::shared_ptr<vemra::desktop::gtk::GtkDesktopApp> app_;
};

}  // namespace bridge_test
