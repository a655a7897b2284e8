#include "desktop/permission.hpp"
#include "desktop/services/services.hpp"
#include "desktop/services/unsupported.hpp"
#include "os/url_handler.hpp"

namespace vemra::desktop::services {
namespace {

// Opens addresses in the default browser, within the capability's URL scope.
class OpenerService final : public Service {
 public:
  std::string name() const override { return "opener"; }

  Status initialize(const AppHandle&, const context::AppContext& context) override {
    capabilities_ = context.capabilities;
    return {};
  }

  bool handle(const std::string& command, CommandCall& call) override {
    if (command == "open_url") {
      open_url(call);
    } else if (command == "reveal_item_in_dir") {
      call.reject(unsupported_command_text(name(), command));
    } else {
      return false;
    }
    return true;
  }

 private:
  void open_url(CommandCall& call) {
    auto url = call.required_string("url");
    if (!url) return;
    auto with = call.optional_string("with");
    if (!with) return;
    if (!opener_url_allowed(capabilities_, *url)) {
      call.reject(not_allowed_to_open_text(*url, *with));
      return;
    }
    if (*with) {
      call.reject("opening an address with a named program is not supported by this shell");
      return;
    }
    call.answer_status(os::open_with_default_handler(*url));
  }

  std::vector<context::Capability> capabilities_;
};

}  // namespace

std::string not_allowed_to_open_text(const std::string& url,
                                     const std::optional<std::string>& with) {
  return "Not allowed to open url " + url + (with ? " with " + *with : std::string());
}

std::unique_ptr<Service> make_opener_service() {
  return std::make_unique<OpenerService>();
}

}  // namespace vemra::desktop::services
