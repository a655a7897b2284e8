#include <map>

#include "desktop/bridge/page_observer.hpp"
#include "desktop/command_table.hpp"
#include "desktop/serial_worker.hpp"
#include "desktop/services/services.hpp"
#include "desktop/services/unsupported.hpp"
#include "frontend/bridge_names.hpp"
#include "os/desktop_notification.hpp"

namespace vemra::desktop::services {
namespace {

// Desktop notifications for the page. Each page has a permission value: it
// is "denied" right after the page starts, a request is granted at once
// without asking the user, and the check answers yes only while it is
// "granted".
class NotificationService final : public Service, public PageObserver {
 public:
  std::string name() const override { return bridge_names::NOTIFICATION_SERVICE; }

  Status initialize(const AppHandle&, const context::AppContext& context) override {
    app_name_ = context.product_name;
    return {};
  }

  void page_started(const std::string& window_label) override {
    permissions_[window_label] = "denied";
  }

  bool handle(const std::string& command, CommandCall& call) override {
    if (!commands_.run(command, call)) call.reject(unsupported_command_text(name(), command));
    return true;
  }

 private:
  std::string permission_of(const std::string& page) const {
    auto it = permissions_.find(page);
    return it == permissions_.end() ? "default" : it->second;
  }

  void answer_state(CommandCall& call) const {
    std::string value = permission_of(call.window_label());
    call.resolve(value == "default" ? "prompt" : value);
  }

  void notify(CommandCall& call, const Json& options) {
    if (!options.is_object() || !options.contains("title") || !options["title"].is_string()) {
      call.reject(
          invalid_argument_text(call.command(), "options", "a notification needs a text title"));
      return;
    }
    std::string title = options["title"].get<std::string>();
    std::string body;
    if (options.contains("body") && options["body"].is_string()) {
      body = options["body"].get<std::string>();
    }
    auto pending = call.detach();
    worker_.post([pending, app_name = app_name_, title, body] {
      pending->answer_status(os::show_desktop_notification(app_name, title, body));
    });
  }

  std::string app_name_;
  std::map<std::string, std::string> permissions_;
  SerialWorker worker_;
  const CommandTable commands_{
      command(bridge_names::NOTIFICATION_IS_PERMISSION_GRANTED_COMMAND,
              [this](CommandCall& call) {
                std::string value = permission_of(call.window_label());
                call.resolve(value == "default" ? true : value == "granted");
              }),
      command(bridge_names::NOTIFICATION_REQUEST_PERMISSION_COMMAND,
              [this](CommandCall& call) {
                permissions_[call.window_label()] = "granted";
                call.resolve("granted");
              }),
      command("permission_state", [this](CommandCall& call) { answer_state(call); }),
      command("check_permissions", [this](CommandCall& call) { answer_state(call); }),
      // The options are the arguments' own "options" member, or the arguments.
      command(
          bridge_names::NOTIFICATION_NOTIFY_COMMAND,
          [this](CommandCall& call, const std::optional<Json>& options) {
            notify(call, options.value_or(call.args()));
          },
          optional_arg<Json>("options")),
  };
};

}  // namespace

std::unique_ptr<Service> make_notification_service() {
  return std::make_unique<NotificationService>();
}

}  // namespace vemra::desktop::services
