#include "desktop/bridge/bridge_protocol.hpp"

#include "desktop/json_text.hpp"

namespace vemra::desktop {
namespace {

// The head's text member `name`, empty when it has none.
std::string text_member(const Json& head, const char* name) {
  auto it = head.find(name);
  return it != head.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Result<Json> parse_args(std::string_view text, const std::string& command, std::size_t size) {
  if (size > MAX_PAGE_MESSAGE_BYTES) {
    return Error{"the message of command " + command + " is larger than " +
                 std::to_string(MAX_PAGE_MESSAGE_BYTES) + " bytes"};
  }
  if (text.empty()) return Json::object();
  auto repaired = repair_json_text(text, MAX_PAGE_MESSAGE_NESTING);
  if (!repaired) return repaired.error();
  Json args = Json::parse(repaired.value(), nullptr, false);
  if (args.is_discarded()) return Error{"the arguments of command " + command + " are not JSON"};
  if (args.is_null()) return Json::object();
  return args;
}

}  // namespace

std::optional<PageMessage> parse_page_message(std::string_view text) {
  const std::size_t end_of_head = text.find('\n');
  const std::string_view head_text = text.substr(0, end_of_head);
  if (head_text.size() > MAX_PAGE_MESSAGE_BYTES) return std::nullopt;
  auto repaired = repair_json_text(head_text, 2);
  if (!repaired) return std::nullopt;
  Json head = Json::parse(repaired.value(), nullptr, false);
  if (head.is_discarded() || !head.is_object()) return std::nullopt;
  auto id = head.find("id");
  auto command = head.find("cmd");
  if (id == head.end() || !id->is_number_integer() || command == head.end() ||
      !command->is_string()) {
    return std::nullopt;
  }
  PageMessage message{text_member(head, "key"), text_member(head, "page"), *id,
                      command->get<std::string>()};
  const std::string_view args_text =
      end_of_head == std::string_view::npos ? std::string_view() : text.substr(end_of_head + 1);
  message.args = parse_args(args_text, message.command, text.size());
  return message;
}

std::string page_message_text(const std::string& key, const std::string& page, const Json& id,
                              const std::string& command, const Json& args) {
  Json head = Json::object();
  head["key"] = key;
  head["page"] = page;
  head["id"] = id;
  head["cmd"] = command;
  return to_page_json(head) + "\n" + to_page_json(args);
}

std::string to_page_json(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string answer_message(const std::string& page, const Json& id, bool ok, const Json& value) {
  Json message = Json::object();
  message["page"] = page;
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
