#pragma once

#include <string>
#include <string_view>

namespace vemra::os {

// Full Unicode lower-casing of UTF-8 text, the same on every machine and in
// every locale (one code point may become several, as U+0130 does). Bytes that
// are not valid UTF-8 are copied unchanged.
std::string lower_case(std::string_view utf8);

// Whether the code point has the Unicode White_Space property.
bool is_white_space(char32_t code_point);

// The text without the White_Space characters at either end.
std::string_view trim_white_space(std::string_view utf8);

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// Well-formed UTF-8 from arbitrary bytes: every maximal ill-formed piece
// becomes U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

// Appends the UTF-8 form of a code point (U+FFFD for one that cannot be encoded).
void append_utf8(std::string& out, char32_t code_point);

}  // namespace vemra::os
