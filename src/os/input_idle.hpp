#pragma once

#include <cstdint>
#include <optional>

namespace vemra::os {

// Milliseconds since the last keyboard or mouse input of the user's session;
// nothing when the system cannot tell.
std::optional<std::uint64_t> milliseconds_since_last_input();

// The time between two readings of a 32-bit millisecond tick counter, right
// across its wrap-around.
constexpr std::uint32_t elapsed_ticks(std::uint32_t now, std::uint32_t then) {
  return static_cast<std::uint32_t>(now - then);
}

}  // namespace vemra::os
