#include "desktop/command_groups/core_groups.hpp"
#include "desktop/services/unsupported.hpp"
#include "frontend/bridge_names.hpp"

namespace vemra::desktop::core {
namespace {

// A group whose every command the shell does not carry out.
class UnsupportedGroup final : public Service {
 public:
  explicit UnsupportedGroup(std::string name) : name_(std::move(name)) {}
  std::string name() const override { return name_; }
  bool handle(const std::string& command, CommandCall& call) override {
    call.reject(services::unsupported_command_text(name_, command));
    return true;
  }

 private:
  std::string name_;
};

}  // namespace

std::vector<std::unique_ptr<Service>> make_unsupported_groups() {
  std::vector<std::unique_ptr<Service>> groups;
  for (const char* name : {bridge_names::IMAGE_SERVICE, bridge_names::MENU_SERVICE,
                           bridge_names::TRAY_SERVICE, bridge_names::WEBVIEW_SERVICE}) {
    groups.push_back(std::make_unique<UnsupportedGroup>(name));
  }
  return groups;
}

}  // namespace vemra::desktop::core
