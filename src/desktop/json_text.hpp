#pragma once

#include <string>
#include <string_view>

#include "os/result.hpp"

namespace vemra::desktop {

// JSON text from a page made fit for the reader before it is parsed: an
// error when arrays and objects nest `max_depth` deep or more (the reader and
// every copy of the value recurse), and each lone UTF-16 surrogate escape
// ("\ud83c" without its pair, as JSON.stringify writes a text cut inside a
// character) replaced by "\ufffd", which the reader refuses otherwise.
Result<std::string> repair_json_text(std::string_view text, int max_depth);

}  // namespace vemra::desktop
