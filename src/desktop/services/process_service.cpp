#include "desktop/command_table.hpp"
#include "desktop/services/services.hpp"
#include "frontend/bridge_names.hpp"

namespace vemra::desktop::services {
namespace {

class ProcessService final : public Service {
 public:
  std::string name() const override { return bridge_names::PROCESS_SERVICE; }

  bool handle(const std::string& command, CommandCall& call) override {
    return commands_.run(command, call);
  }

 private:
  static void restart(CommandCall& call) { call.answer_status(call.app()->restart()); }

  const CommandTable commands_{
      command(
          "exit",
          [](CommandCall& call, std::optional<std::int64_t> code) {
            call.resolve(nullptr);
            call.app()->exit(static_cast<int>(code.value_or(0)));
          },
          optional_arg<std::int64_t>("code")),
      command(bridge_names::PROCESS_RESTART_COMMAND, &restart),
  };
};

}  // namespace

std::unique_ptr<Service> make_process_service() {
  return std::make_unique<ProcessService>();
}

}  // namespace vemra::desktop::services
