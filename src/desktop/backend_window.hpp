#pragma once

#include <functional>
#include <string>
#include <vector>

#include "desktop/app.hpp"
#include "desktop/command_groups/window_control.hpp"

namespace vemra::desktop {

// A window with its web view as a backend makes it. The portable layer keeps
// the window's event handlers; the backend does what needs its toolkit.
class BackendWindow : public Window {
 public:
  explicit BackendWindow(std::string label) : label_(std::move(label)) {}

  std::string label() const override { return label_; }
  void watch_events(std::function<void(const WindowEvent&)> handler) override {
    handlers_.push_back(std::move(handler));
  }
  // Hands an event of the toolkit to the window's handlers.
  void deliver(const WindowEvent& event) {
    auto handlers = handlers_;  // a handler may add another
    for (const auto& handler : handlers) handler(event);
  }

  // The window as the window group of the page bridge sees it.
  virtual core::WindowControl& control() = 0;
  // The address of the page shown now; empty before the first load.
  virtual std::string page_url() = 0;
  // Calls `function` (a script expression) of the page shown now with one
  // text; `done` runs on the main thread once the page has run it or failed to.
  virtual void call_page_function(const std::string& function, const std::string& argument,
                                  std::function<void()> done) = 0;

 private:
  std::string label_;
  std::vector<std::function<void(const WindowEvent&)>> handlers_;
};

}  // namespace vemra::desktop
