#include <cstdio>

#include "desktop/command_table.hpp"
#include "desktop/serial_worker.hpp"
#include "desktop/services/services.hpp"
#include "os/autostart.hpp"
#include "os/paths.hpp"

namespace vemra::desktop::services {
namespace {

// Start at login: the installed executable, without extra arguments. The
// entry is written and synced to disk, so every command runs on one worker,
// in the order the page sent them, and answers through the main loop.
class AutostartService final : public Service {
 public:
  std::string name() const override { return "autostart"; }

  Status initialize(const AppHandle&, const context::AppContext& context) override {
    app_name_ = context.product_name;
    return {};
  }

  bool handle(const std::string& command, CommandCall& call) override {
    return commands_.run(command, call);
  }

  void finish_pending_work(std::chrono::steady_clock::time_point deadline) override {
    if (!worker_.wait_idle(deadline)) {
      std::fprintf(stderr, "[autostart] a change still pending at exit was not finished in time\n");
    }
  }

 private:
  void enable(CommandCall& call) {
    auto executable = os::executable_path();
    if (!executable) {
      call.reject(executable.error().message);
      return;
    }
    worker_.post([pending = call.detach(), name = app_name_, path = executable.value()] {
      pending->answer_status(os::enable_start_at_login(name, path));
    });
  }

  void disable(CommandCall& call) {
    worker_.post([pending = call.detach(), name = app_name_] {
      pending->answer_status(os::disable_start_at_login(name));
    });
  }

  void is_enabled(CommandCall& call) {
    worker_.post([pending = call.detach(), name = app_name_] {
      auto enabled = os::start_at_login_enabled(name);
      if (enabled) {
        pending->resolve(enabled.value());
      } else {
        pending->reject(enabled.error().message);
      }
    });
  }

  std::string app_name_;
  const CommandTable commands_{
      command("enable", [this](CommandCall& call) { enable(call); }),
      command("disable", [this](CommandCall& call) { disable(call); }),
      command("is_enabled", [this](CommandCall& call) { is_enabled(call); }),
  };
  SerialWorker worker_;
};

}  // namespace

std::unique_ptr<Service> make_autostart_service() {
  return std::make_unique<AutostartService>();
}

}  // namespace vemra::desktop::services
