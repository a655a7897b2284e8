#pragma once

#include <string_view>

namespace vemra::os {

// Whether arrays and objects in a JSON text nest `limit` deep or deeper,
// found before the text is parsed (a parser and every copy of the value it
// builds recurse once per level). Brackets inside strings do not count; the
// text need not be valid JSON.
bool json_nests_too_deep(std::string_view text, int limit);

}  // namespace vemra::os
