#include "desktop/call_args.hpp"
#include "desktop/services/services.hpp"
#include "os/paths.hpp"
#include "os/process_launch.hpp"

namespace vemra::desktop::services {
namespace {

class ProcessService final : public Service {
 public:
  std::string name() const override { return "process"; }

  bool handle(const std::string& command, CommandCall& call) override {
    if (command == "exit") {
      int code = 0;
      if (call.args().is_object() && call.args().contains("code")) {
        auto value = required_integer(call, "code");
        if (!value) return true;
        code = static_cast<int>(*value);
      }
      call.resolve(nullptr);
      call.app()->exit(code);
    } else if (command == "restart") {
      auto executable = os::executable_path();
      Status started =
          executable ? os::start_detached(executable.value()) : Status(executable.error());
      if (!started) {
        call.reject(started.error().message);
        return true;
      }
      call.resolve(nullptr);
      call.app()->exit(0);
    } else {
      return false;
    }
    return true;
  }
};

}  // namespace

std::unique_ptr<Service> make_process_service() {
  return std::make_unique<ProcessService>();
}

}  // namespace vemra::desktop::services
