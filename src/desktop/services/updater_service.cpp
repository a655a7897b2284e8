/*
 * An updater service that claims every command sent to "updater" and rejects each with the
 * unsupported-command text, so the page gets an answer.
 */
#include "desktop/services/services.hpp"
#include "desktop/services/unsupported.hpp"

namespace vemra::desktop::services {
namespace {

class UpdaterService final : public Service {
 public:
  std::string name() const override { return "updater"; }
  bool handle(const std::string& command, CommandCall& call) override {
    call.reject(unsupported_command_text(name(), command));
    return true;
  }
};

}  // namespace

std::unique_ptr<Service> make_updater_service() {
  return std::make_unique<UpdaterService>();
}

}  // namespace vemra::desktop::services
