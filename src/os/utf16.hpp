#pragma once

#include <cstddef>
#include <string>

namespace vemra::os {

// UTF-8 text from UTF-16 units; an unpaired surrogate becomes U+FFFD.
std::string decode_utf16_lossy(const char16_t* units, std::size_t count);

// The units before the first NUL among the first `capacity` units, or all of
// them when none is NUL (a fixed-size field that may lack its terminator).
std::size_t length_up_to_nul(const char16_t* units, std::size_t capacity);

}  // namespace vemra::os
