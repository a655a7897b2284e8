#include <map>

#include "desktop/page_observer.hpp"
#include "desktop/serial_worker.hpp"
#include "desktop/services/services.hpp"
#include "desktop/services/unsupported.hpp"
#include "os/desktop_notification.hpp"

namespace vemra::desktop::services {
namespace {

// Desktop notifications for the page. Each page has a permission value: it
// is "denied" right after the page starts, a request is granted at once
// without asking the user, and the check answers yes only while it is
// "granted".
class NotificationService final : public Service, public PageObserver {
 public:
  std::string name() const override { return "notification"; }

  Status initialize(const AppHandle&, const context::AppContext& context) override {
    app_name_ = context.product_name;
    return {};
  }

  void page_started(const std::string& window_label) override {
    permissions_[window_label] = "denied";
  }

  bool handle(const std::string& command, CommandCall& call) override {
    const std::string& page = call.window_label();
    if (command == "is_permission_granted") {
      std::string value = permission_of(page);
      call.resolve(value == "default" ? true : value == "granted");
    } else if (command == "request_permission") {
      permissions_[page] = "granted";
      call.resolve("granted");
    } else if (command == "permission_state" || command == "check_permissions") {
      std::string value = permission_of(page);
      call.resolve(value == "default" ? "prompt" : value);
    } else if (command == "notify") {
      notify(call);
    } else {
      call.reject(unsupported_command_text(name(), command));
    }
    return true;
  }

 private:
  std::string permission_of(const std::string& page) const {
    auto it = permissions_.find(page);
    return it == permissions_.end() ? "default" : it->second;
  }

  void notify(CommandCall& call) {
    const Json& args = call.args();
    const Json* options = args.is_object() && args.contains("options") ? &args["options"] : &args;
    if (!options->is_object() || !options->contains("title") || !(*options)["title"].is_string()) {
      call.reject(
          invalid_argument_text(call.command(), "options", "a notification needs a text title"));
      return;
    }
    std::string title = (*options)["title"].get<std::string>();
    std::string body;
    if (options->contains("body") && (*options)["body"].is_string()) {
      body = (*options)["body"].get<std::string>();
    }
    auto pending = call.detach();
    worker_.post([pending, app_name = app_name_, title, body] {
      pending->answer_status(os::show_desktop_notification(app_name, title, body));
    });
  }

  std::string app_name_;
  std::map<std::string, std::string> permissions_;
  SerialWorker worker_;
};

}  // namespace

std::unique_ptr<Service> make_notification_service() {
  return std::make_unique<NotificationService>();
}

}  // namespace vemra::desktop::services
