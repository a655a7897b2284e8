#include "desktop/services/services.hpp"
#include "desktop/services/unsupported.hpp"

namespace vemra::desktop::services {
namespace {

class ProcessService final : public Service {
 public:
  std::string name() const override { return "process"; }
  bool handle(const std::string& command, CommandCall& call) override {
    call.reject(unsupported_command_text(name(), command));
    return true;
  }
};

}  // namespace

std::unique_ptr<Service> make_process_service() { return std::make_unique<ProcessService>(); }

}  // namespace vemra::desktop::services
