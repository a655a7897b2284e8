#include "desktop/command.hpp"

#include <utility>

namespace vemra::desktop {

CommandCall::CommandCall(std::string command, Json args, AppHandle app, std::string window_label,
                         Responder responder)
    : command_(std::move(command)),
      args_(std::move(args)),
      app_(std::move(app)),
      window_label_(std::move(window_label)),
      responder_(std::move(responder)) {}

std::optional<std::string> CommandCall::required_string(const std::string& key) {
  if (!args_.is_object() || !args_.contains(key)) {
    reject_missing_argument(key);
    return std::nullopt;
  }
  const Json& value = args_[key];
  if (!value.is_string()) {
    reject_argument_type(key, value, "a string");
    return std::nullopt;
  }
  return value.get<std::string>();
}

std::optional<std::optional<std::string>> CommandCall::optional_string(const std::string& key) {
  if (!args_.is_object() || !args_.contains(key) || args_[key].is_null()) {
    return std::optional<std::string>{};
  }
  const Json& value = args_[key];
  if (!value.is_string()) {
    reject_argument_type(key, value, "a string or null");
    return std::nullopt;
  }
  return std::optional<std::string>{value.get<std::string>()};
}

void CommandCall::reject_missing_argument(const std::string& key) {
  reject(
      invalid_argument_text(command_, key, "command " + command_ + " missing required key " + key));
}

void CommandCall::reject_argument_type(const std::string& key, const Json& value,
                                       const std::string& expected) {
  reject(invalid_argument_text(
      command_, key, std::string("invalid type: ") + value.type_name() + ", expected " + expected));
}

void CommandCall::resolve(const Json& value) {
  answer(true, value);
}

void CommandCall::reject(const std::string& message) {
  answer(false, Json(message));
}

void CommandCall::answer_status(const Status& status) {
  if (status) {
    resolve(nullptr);
  } else {
    reject(status.error().message);
  }
}

void CommandCall::answer(bool ok, const Json& value) {
  if (answered_) return;
  answered_ = true;
  if (responder_) responder_(ok, value);
}

std::shared_ptr<CommandCall> CommandCall::detach() {
  auto detached =
      std::make_shared<CommandCall>(command_, args_, app_, window_label_, std::move(responder_));
  answered_ = true;  // this object no longer answers
  return detached;
}

std::string invalid_argument_text(const std::string& command, const std::string& key,
                                  const std::string& reason) {
  return "invalid args `" + key + "` for command `" + command + "`: " + reason;
}

std::string command_not_found_text(const std::string& command) {
  return "command " + command + " not found";
}

}  // namespace vemra::desktop
