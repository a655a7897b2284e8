#include "desktop/core/core_groups.hpp"
#include "desktop/services/unsupported.hpp"

namespace vemra::desktop::core {
namespace {

// The version of this desktop layer, answered by "shell_version".
constexpr const char* kShellVersion = "1.0.0";

class AppGroup final : public Service {
 public:
  explicit AppGroup(const context::AppContext& context) : context_(context) {}
  std::string name() const override { return "app"; }

  bool handle(const std::string& command, CommandCall& call) override {
    if (command == "name")
      call.resolve(context_.product_name);
    else if (command == "version")
      call.resolve(context_.version);
    else if (command == "identifier")
      call.resolve(context_.identifier);
    else if (command == "shell_version")
      call.resolve(kShellVersion);
    else if (command == "bundle_type")
      call.resolve(nullptr);  // not run from an installer bundle
    else if (command == "supports_multiple_windows")
      call.resolve(true);
    else if (command == "register_listener" || command == "remove_listener")
      call.reject(services::unsupported_command_text(name(), command));
    else
      return false;
    return true;
  }

 private:
  const context::AppContext& context_;
};

}  // namespace

std::unique_ptr<Service> make_app_group(const context::AppContext& context) {
  return std::make_unique<AppGroup>(context);
}

}  // namespace vemra::desktop::core
