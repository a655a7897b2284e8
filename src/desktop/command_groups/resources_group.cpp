#include "desktop/bridge/page_observer.hpp"
#include "desktop/command_groups/core_groups.hpp"
#include "desktop/command_table.hpp"
#include "frontend/bridge_names.hpp"

namespace vemra::desktop::core {
namespace {

class ResourcesGroup final : public Service {
 public:
  explicit ResourcesGroup(std::vector<Service*> owners) : owners_(std::move(owners)) {}
  std::string name() const override { return bridge_names::RESOURCES_SERVICE; }
  bool handle(const std::string& command, CommandCall& call) override {
    return commands_.run(command, call);
  }

 private:
  void close(CommandCall& call, std::uint64_t rid) const {
    for (Service* service : owners_) {
      if (auto* owner = dynamic_cast<ResourceOwner*>(service);
          owner && owner->close_resource(rid)) {
        call.resolve(nullptr);
        return;
      }
    }
    call.reject("resource id " + std::to_string(rid) + " not found");
  }

  std::vector<Service*> owners_;
  const CommandTable commands_{
      command(
          "close", [this](CommandCall& call, std::uint64_t rid) { close(call, rid); },
          arg<std::uint64_t>("rid")),
  };
};

}  // namespace

std::unique_ptr<Service> make_resources_group(std::vector<Service*> owners) {
  return std::make_unique<ResourcesGroup>(std::move(owners));
}

}  // namespace vemra::desktop::core
