#include "desktop/bridge/page_scripts.hpp"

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

}  // namespace

std::string shell_page_script(std::string_view message_channel, const std::string& key) {
  std::string script = replace_all(PAGE_SCRIPT_TEMPLATE, "__KEY__", Json(key).dump());
  script = replace_all(script, "__MAX_BYTES__", std::to_string(MAX_PAGE_MESSAGE_BYTES));
  script =
      replace_all(script, "__DRAG_ATTRIBUTE__", Json(bridge_names::DRAG_REGION_ATTRIBUTE).dump());
  script = replace_all(script, "__STARTED_MESSAGE__", Json(PAGE_STARTED_MESSAGE).dump());
  // last: the backend's expression is not searched for the names above
  std::string channel = "(";
  channel.append(message_channel).append(")");
  return replace_all(script, "__CHANNEL__", channel);
}

}  // namespace vemra::desktop
