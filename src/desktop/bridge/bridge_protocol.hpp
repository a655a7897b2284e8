#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/app.hpp"
#include "os/result.hpp"

namespace vemra::desktop {

// The first message of every page the shell's script runs in; not a command.
inline constexpr const char* PAGE_STARTED_MESSAGE = "__page_started__";

// The largest page message, in bytes of UTF-8; a larger call is answered with an error.
inline constexpr std::size_t MAX_PAGE_MESSAGE_BYTES = std::size_t{1024} * 1024;
// Arrays and objects in a call's arguments nest less deep than this.
inline constexpr int MAX_PAGE_MESSAGE_NESTING = 128;

// One message as the shell's page script sends it: a head
// {"key": "...", "page": "...", "id": ..., "cmd": "..."}, then, after a line
// break, the arguments as JSON text. The key is the secret the script was
// given for its window, the page the script's own name for this page load.
struct PageMessage {
  std::string key;
  std::string page;
  Json id;
  std::string command;
  // The arguments, or the error the call is answered with.
  Result<Json> args = Json::object();
};

// None for a text without a readable head: there is nobody to answer.
std::optional<PageMessage> parse_page_message(std::string_view text);

// The text the page script posts for one call (for tests of the native side).
std::string page_message_text(const std::string& key, const std::string& page, const Json& id,
                              const std::string& command, const Json& args = Json::object());

// JSON text that never fails on bad UTF-8 (it is replaced), for the page.
std::string to_page_json(const Json& value);

// The answer to one command for one page load: {"page", "id", "ok", "value"}.
std::string answer_message(const std::string& page, const Json& id, bool ok, const Json& value);

// An event for one page callback: {"handler": h, "message": {"event", "id", "payload"}}.
std::string event_message(std::int64_t handler, const std::string& event, std::uint64_t event_id,
                          const Json& payload);

}  // namespace vemra::desktop
