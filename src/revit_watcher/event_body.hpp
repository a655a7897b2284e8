#pragma once

#include <optional>
#include <string_view>

#include "desktop/app.hpp"

namespace vemra::revit_watcher {

// Arrays and objects nested this deep or deeper are refused.
inline constexpr int MAX_JSON_NESTING = 128;

// The one JSON value that a posted body holds, with the members of each object
// in ascending byte order of their names and, of a repeated name, the last
// member only. Nothing when the body is not UTF-8, starts with a byte-order
// mark, holds no value or more than one, or nests too deep.
std::optional<desktop::Json> parse_event_body(std::string_view body);

}  // namespace vemra::revit_watcher
