#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "os/result.hpp"

namespace vemra::os {

// The whole content of a regular file, none when there is no file at `path`.
// A link (or a junction) is never followed and, like any file that is not a
// regular one, is an error.
Result<std::optional<std::string>> read_regular_file(const std::filesystem::path& path);

}  // namespace vemra::os
