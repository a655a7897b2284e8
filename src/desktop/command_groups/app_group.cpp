#include "desktop/command_groups/core_groups.hpp"
#include "desktop/command_table.hpp"
#include "desktop/services/unsupported.hpp"
#include "frontend/bridge_names.hpp"

namespace vemra::desktop::core {
namespace {

// The version of this desktop layer, answered by "shell_version".
constexpr const char* kShellVersion = "1.0.0";

class AppGroup final : public Service {
 public:
  explicit AppGroup(const context::AppContext& context) : context_(context) {}
  std::string name() const override { return bridge_names::APP_SERVICE; }
  bool handle(const std::string& command, CommandCall& call) override {
    return commands_.run(command, call);
  }

 private:
  CommandTable::Entry answer(std::string name, Json value) const {
    return command(std::move(name),
                   [value = std::move(value)](CommandCall& call) { call.resolve(value); });
  }
  CommandTable::Entry unsupported(const std::string& command_name) const {
    return command(command_name, [this, command_name](CommandCall& call) {
      call.reject(services::unsupported_command_text(name(), command_name));
    });
  }

  const context::AppContext& context_;
  const CommandTable commands_{
      answer("name", context_.product_name),
      answer("version", context_.version),
      answer("identifier", context_.identifier),
      answer("shell_version", kShellVersion),
      answer("bundle_type", nullptr),  // not run from an installer bundle
      answer("supports_multiple_windows", true),
      unsupported("register_listener"),
      unsupported("remove_listener"),
  };
};

}  // namespace

std::unique_ptr<Service> make_app_group(const context::AppContext& context) {
  return std::make_unique<AppGroup>(context);
}

}  // namespace vemra::desktop::core
