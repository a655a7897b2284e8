#include "desktop/bridge_protocol.hpp"

namespace vemra::desktop {

Result<PageMessage> parse_page_message(std::string_view text) {
  Json message = Json::parse(text.begin(), text.end(), nullptr, false);
  if (message.is_discarded() || !message.is_object()) {
    return Error{"a page message must be a JSON object"};
  }
  auto id = message.find("id");
  if (id == message.end() || !id->is_number_integer()) {
    return Error{"a page message needs an integer id"};
  }
  auto command = message.find("cmd");
  if (command == message.end() || !command->is_string()) {
    return Error{"a page message needs a command name"};
  }
  PageMessage parsed{*id, command->get<std::string>(), Json::object()};
  auto args = message.find("args");
  if (args != message.end() && !args->is_null()) parsed.args = *args;
  return parsed;
}

std::string to_page_json(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string answer_message(const Json& id, bool ok, const Json& value) {
  Json message = Json::object();
  message["id"] = id;
  message["ok"] = ok;
  message["value"] = value;
  return to_page_json(message);
}

std::string event_message(std::int64_t handler, const std::string& event, std::uint64_t event_id,
                          const Json& payload) {
  Json inner = Json::object();
  inner["event"] = event;
  inner["id"] = event_id;
  inner["payload"] = payload;
  Json message = Json::object();
  message["handler"] = handler;
  message["message"] = std::move(inner);
  return to_page_json(message);
}

}  // namespace vemra::desktop
