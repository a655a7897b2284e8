#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "context/app_context.hpp"
#include "desktop/app.hpp"
#include "desktop/command.hpp"

namespace vemra::desktop {

// A shell service: a group of commands the page invokes as
// "plugin:NAME|COMMAND", checked against the capability before they run.
class Service {
 public:
  virtual ~Service() = default;
  virtual std::string name() const = 0;
  // The service's own start-up work; called by build_application in the order
  // the services were enabled, before any window exists.
  virtual Status initialize(const AppHandle& app, const context::AppContext& context) {
    (void)app;
    (void)context;
    return {};
  }
  // Runs a command of this service; returns false for a command it does not have.
  virtual bool handle(const std::string& command, CommandCall& call) = 0;
  // The program ends: work still queued (saves) is done by `deadline`.
  virtual void finish_pending_work(std::chrono::steady_clock::time_point deadline) {
    (void)deadline;
  }
};

}  // namespace vemra::desktop
