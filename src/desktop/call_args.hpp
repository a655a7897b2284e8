#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "desktop/command.hpp"

namespace vemra::desktop {

// Argument readers beside CommandCall's own: each rejects the call with the
// invalid-argument text and gives nothing when the key is missing or ill-typed.
std::optional<std::uint64_t> required_unsigned(CommandCall& call, const std::string& key);
std::optional<std::int64_t> required_integer(CommandCall& call, const std::string& key);
std::optional<Json> required_value(CommandCall& call, const std::string& key);
std::optional<Json> required_array(CommandCall& call, const std::string& key);

}  // namespace vemra::desktop
