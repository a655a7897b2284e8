#include "desktop/bridge/page_scripts.hpp"

#include "context/app_context.hpp"
#include "desktop/bridge/bridge_protocol.hpp"
#include "frontend/bridge_names.hpp"
#include "frontend/page_script.hpp"

namespace vemra::desktop {
namespace {

// A copy of `text` with every `from` replaced by `to`.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  for (auto at = text.find(from); at != std::string_view::npos; at = text.find(from)) {
    out.append(text.substr(0, at)).append(to);
    text.remove_prefix(at + from.size());
  }
  return out.append(text);
}

// The page's function `name` of the native side's global.
std::string native_function(std::string_view name) {
  std::string function = "window.";
  function.append(bridge_names::NATIVE_GLOBAL).append(".").append(name);
  return function;
}

}  // namespace

const std::string& page_answer_function() {
  static const std::string function = native_function("answer");
  return function;
}

const std::string& page_event_function() {
  static const std::string function = native_function("event");
  return function;
}

std::string shell_page_script(std::string_view message_channel, const std::string& key) {
  namespace names = bridge_names;
  // the key first: the names after it are not searched for in the key
  const std::pair<std::string_view, Json> substitutions[] = {
      {"__KEY__", key},
      {"__MAX_BYTES__", MAX_PAGE_MESSAGE_BYTES},
      {"__DRAG_ATTRIBUTE__", names::DRAG_REGION_ATTRIBUTE},
      {"__STARTED_MESSAGE__", PAGE_STARTED_MESSAGE},
      {"__BRIDGE_GLOBAL__", names::BRIDGE_GLOBAL},
      {"__NATIVE_GLOBAL__", names::NATIVE_GLOBAL},
      {"__START_DRAGGING_COMMAND__",
       context::service_command_name(names::WINDOW_SERVICE, names::WINDOW_START_DRAGGING_COMMAND)},
      {"__TOGGLE_MAXIMIZE_COMMAND__",
       context::service_command_name(names::WINDOW_SERVICE, names::WINDOW_TOGGLE_MAXIMIZE_COMMAND)},
      {"__NOTIFY_COMMAND__", context::service_command_name(names::NOTIFICATION_SERVICE,
                                                           names::NOTIFICATION_NOTIFY_COMMAND)},
      {"__REQUEST_PERMISSION_COMMAND__",
       context::service_command_name(names::NOTIFICATION_SERVICE,
                                     names::NOTIFICATION_REQUEST_PERMISSION_COMMAND)},
      {"__OPEN_URL_COMMAND__",
       context::service_command_name(names::OPENER_SERVICE, names::OPENER_OPEN_URL_COMMAND)},
  };
  std::string script(PAGE_SCRIPT_TEMPLATE);
  for (const auto& [placeholder, value] : substitutions) {
    script = replace_all(script, placeholder, value.dump());
  }
  // last: the backend's expression is not searched for the names above
  std::string channel = "(";
  channel.append(message_channel).append(")");
  return replace_all(script, "__CHANNEL__", channel);
}

}  // namespace vemra::desktop
