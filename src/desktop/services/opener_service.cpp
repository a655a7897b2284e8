#include "desktop/browser_opener.hpp"
#include "desktop/command_table.hpp"
#include "desktop/permission.hpp"
#include "desktop/serial_worker.hpp"
#include "desktop/services/services.hpp"
#include "desktop/services/unsupported.hpp"
#include "frontend/bridge_names.hpp"
#include "os/url_handler.hpp"

namespace vemra::desktop::services {
namespace {

// Opens addresses in the default browser, within the capability's URL scope.
// Launching can block (a handler found and started through D-Bus), so it runs
// on a worker and the answer comes back through the main loop.
class OpenerService final : public Service, public BrowserOpener {
 public:
  explicit OpenerService(UrlLauncher launch) : launch_(std::move(launch)) {}

  std::string name() const override { return bridge_names::OPENER_SERVICE; }

  Status initialize(const AppHandle&, const context::AppContext& context) override {
    capabilities_ = context.capabilities;
    return {};
  }

  bool handle(const std::string& command, CommandCall& call) override {
    return commands_.run(command, call);
  }

  void open_in_browser(const std::string& url) override {
    // A link the page followed has no caller to answer: a failed launch is dropped.
    launcher_.post([this, url] { (void)launch_(url); });
  }

 private:
  void open_url(CommandCall& call, const std::string& url, const std::optional<std::string>& with) {
    const auto safe_url = opener_safe_url(url);
    if (!safe_url || !opener_url_allowed(capabilities_, *safe_url)) {
      call.reject(not_allowed_to_open_text(url, with));
      return;
    }
    if (with) {
      call.reject("opening an address with a named program is not supported by this shell");
      return;
    }
    auto pending = call.detach();
    launcher_.post([this, pending, url = *safe_url] { pending->answer_status(launch_(url)); });
  }

  std::vector<context::Capability> capabilities_;
  const UrlLauncher launch_;
  const CommandTable commands_{
      command(
          bridge_names::OPENER_OPEN_URL_COMMAND,
          [this](CommandCall& call, const std::string& url,
                 const std::optional<std::string>& with) { open_url(call, url, with); },
          arg<std::string>("url"), optional_arg<std::string>("with")),
      command("reveal_item_in_dir",
              [this](CommandCall& call) {
                call.reject(unsupported_command_text(name(), "reveal_item_in_dir"));
              }),
  };
  // Last, so that it ends (finishing its launches) before what they use.
  SerialWorker launcher_;
};

}  // namespace

std::string not_allowed_to_open_text(const std::string& url,
                                     const std::optional<std::string>& with) {
  return "Not allowed to open url " + url + (with ? " with " + *with : std::string());
}

std::unique_ptr<Service> make_opener_service(UrlLauncher launch) {
  return std::make_unique<OpenerService>(std::move(launch));
}

std::unique_ptr<Service> make_opener_service() {
  return make_opener_service(os::open_with_default_handler);
}

}  // namespace vemra::desktop::services
