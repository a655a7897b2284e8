#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "desktop/app.hpp"

namespace vemra::desktop {

// One command invoked by a page, with the means to answer it exactly once.
// Answers may be given later, from the main thread.
class CommandCall {
 public:
  // `ok` tells a resolved call from a rejected one; a rejection carries a JSON string.
  using Responder = std::function<void(bool ok, const Json& value)>;

  CommandCall(std::string command, Json args, AppHandle app, std::string window_label,
              Responder responder);

  const std::string& command() const { return command_; }
  const Json& args() const { return args_; }
  const std::string& window_label() const { return window_label_; }
  // The application of the calling page.
  const AppHandle& app() const { return app_; }

  // The shell's argument reader. A missing or ill-typed argument rejects the
  // call with the invalid-argument text, which names the key and the command,
  // and gives nothing back.
  std::optional<std::string> required_string(const std::string& key);
  // Absent and null both read as an empty optional; any other non-string type
  // rejects the call like required_string. The outer optional is empty after
  // a rejection.
  std::optional<std::optional<std::string>> optional_string(const std::string& key);

  // The argument reader's two rejections, for readers of other types.
  void reject_missing_argument(const std::string& key);
  void reject_argument_type(const std::string& key, const Json& value, const std::string& expected);

  void resolve(const Json& value);
  void reject(const std::string& message);
  // Answers JSON null for a success, the error's display text for a failure.
  void answer_status(const Status& status);
  bool answered() const { return answered_; }

  // Splits the call so that it can be answered after the caller's stack has
  // unwound (on a worker thread's completion posted to the main loop).
  std::shared_ptr<CommandCall> detach();

 private:
  void answer(bool ok, const Json& value);

  std::string command_;
  Json args_;
  AppHandle app_;
  std::string window_label_;
  Responder responder_;
  bool answered_ = false;
};

// The program's handler of non-service commands: answers and returns true for
// the commands it knows, returns false (without answering) for any other.
using CommandHandler = std::function<bool(CommandCall& call)>;

std::string invalid_argument_text(const std::string& command, const std::string& key,
                                  const std::string& reason);
std::string command_not_found_text(const std::string& command);

}  // namespace vemra::desktop
