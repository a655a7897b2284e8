#include "desktop/call_args.hpp"
#include "desktop/core/core_groups.hpp"
#include "desktop/page_observer.hpp"

namespace vemra::desktop::core {
namespace {

class ResourcesGroup final : public Service {
 public:
  explicit ResourcesGroup(std::vector<Service*> owners) : owners_(std::move(owners)) {}
  std::string name() const override { return "resources"; }

  bool handle(const std::string& command, CommandCall& call) override {
    if (command != "close") return false;
    auto rid = required_unsigned(call, "rid");
    if (!rid) return true;
    for (Service* service : owners_) {
      if (auto* owner = dynamic_cast<ResourceOwner*>(service);
          owner && owner->close_resource(*rid)) {
        call.resolve(nullptr);
        return true;
      }
    }
    call.reject("resource id " + std::to_string(*rid) + " not found");
    return true;
  }

 private:
  std::vector<Service*> owners_;
};

}  // namespace

std::unique_ptr<Service> make_resources_group(std::vector<Service*> owners) {
  return std::make_unique<ResourcesGroup>(std::move(owners));
}

}  // namespace vemra::desktop::core
