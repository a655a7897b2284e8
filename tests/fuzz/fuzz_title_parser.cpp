// The title parser and the text helpers under it on arbitrary titles.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "os/unicode_text.hpp"
#include "revit_watcher/title_parser.hpp"
#include "revit_watcher/watched_apps.hpp"

using namespace vemra;

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto& app = revit_watcher::WATCHED_APPS[data[0] % revit_watcher::WATCHED_APPS.size()];
  const std::string_view raw(reinterpret_cast<const char*>(data + 1), size - 1);
  // Titles reach the parser as well-formed UTF-8.
  const std::string title = os::to_valid_utf8(raw);
  check(os::is_valid_utf8(title));
  check(os::to_valid_utf8(title) == title);

  const std::string lower = os::lower_case(title);
  check(os::is_valid_utf8(lower));
  check(os::lower_case(lower) == lower);

  const std::string doc = revit_watcher::parse_title(title, app.extensions);
  // The name is always a piece of the title, trimmed.
  check(title.find(doc) != std::string::npos);
  check(os::trim_white_space(doc) == doc);
  check(os::is_valid_utf8(doc));
  return 0;
}
