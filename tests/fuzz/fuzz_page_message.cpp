// A message from the page, as the page script posts it: its head, its
// arguments and the repair of lone surrogate escapes under both.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "desktop/bridge/bridge_protocol.hpp"
#include "desktop/json_text.hpp"
#include "os/json_nesting.hpp"
#include "os/unicode_text.hpp"

using namespace vemra;
using namespace vemra::desktop;

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

// Whether a text holds a "\uD800"-"\uDFFF" escape that is not half of a pair.
bool has_lone_surrogate_escape(std::string_view text) {
  auto unit_at = [&](std::size_t at) -> int {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
    int unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
      const char c = text[i];
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0) return -1;
      unit = unit * 16 + digit;
    }
    return unit;
  };
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!in_string) {
      in_string = text[i] == '"';
      continue;
    }
    if (text[i] == '"') {
      in_string = false;
    } else if (text[i] == '\\') {
      const int unit = unit_at(i);
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        const int next = unit_at(i + 6);
        if (next >= 0xDC00 && next <= 0xDFFF) {
          i += 11;
          continue;
        }
        return true;
      }
      if (unit >= 0xDC00 && unit <= 0xDFFF) return true;
      i += unit >= 0 ? 5 : 1;
    }
  }
  return false;
}

void check_repair(std::string_view text) {
  const auto repaired = repair_json_text(text, MAX_PAGE_MESSAGE_NESTING);
  check(repaired.ok() == !os::json_nests_too_deep(text, MAX_PAGE_MESSAGE_NESTING));
  if (!repaired) return;
  const std::string& fixed = repaired.value();
  check(!has_lone_surrogate_escape(fixed));
  // Repairing twice changes nothing, and only lone surrogates are changed:
  // a text the reader takes as it is (up to a NUL, where it stops) stays so.
  check(repair_json_text(fixed, MAX_PAGE_MESSAGE_NESTING).value() == fixed);
  if (!has_lone_surrogate_escape(text)) check(fixed == text);
  if (text.find('\0') == std::string_view::npos &&
      !Json::parse(text, nullptr, false).is_discarded()) {
    check(fixed == text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_repair(text.substr(0, text.find('\n')));
  if (const auto newline = text.find('\n'); newline != std::string_view::npos) {
    check_repair(text.substr(newline + 1));
  }

  const auto message = parse_page_message(text);
  if (!message) return 0;
  check(message->id.is_number_integer());
  if (!message->args) return 0;
  const Json& args = message->args.value();
  check(!args.is_null());
  check(!os::json_nests_too_deep(args.dump(), MAX_PAGE_MESSAGE_NESTING));

  // What the page is answered with is valid UTF-8 whatever the texts held.
  const std::string answer = answer_message(message->page, message->id, true, args);
  check(os::is_valid_utf8(answer));
  check(!Json::parse(answer, nullptr, false).is_discarded());

  // The message written again from what was read reads back the same.
  const std::string again_text =
      page_message_text(message->key, message->page, message->id, message->command, args);
  const auto again = parse_page_message(again_text);
  check(again.has_value() && again->args.ok());
  check(again->id == message->id);
  check(again->args.value() == Json::parse(to_page_json(args)));
  check(again->key == message->key && again->page == message->page);
  check(again->command == message->command);
  return 0;
}
