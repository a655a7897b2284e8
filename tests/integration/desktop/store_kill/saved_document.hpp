#pragma once

#include <cstdint>
#include <string>

#include "desktop/app.hpp"

namespace vemra::testing {

// The whole document of one save: its generation and a payload whose length
// and letters follow from it, so that a torn or mixed file shows.
inline desktop::Json saved_document(std::int64_t generation) {
  const auto size = static_cast<std::size_t>(20000 + (generation * 7919) % 180000);
  std::string payload(size, static_cast<char>('a' + generation % 26));
  payload += "#" + std::to_string(generation);
  return desktop::Json{{"generation", generation}, {"payload", payload}};
}

}  // namespace vemra::testing
