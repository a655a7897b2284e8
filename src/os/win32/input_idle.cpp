#include "os/input_idle.hpp"

#include <windows.h>

namespace vemra::os {

std::optional<std::uint64_t> milliseconds_since_last_input() {
  LASTINPUTINFO info{};
  info.cbSize = sizeof info;
  if (!GetLastInputInfo(&info)) return std::nullopt;
  return elapsed_ticks(GetTickCount(), info.dwTime);
}

}  // namespace vemra::os
