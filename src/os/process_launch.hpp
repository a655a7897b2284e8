#pragma once

#include <filesystem>

#include "os/result.hpp"

namespace vemra::os {

// Starts a program without arguments, detached from this process; it inherits
// no open file or socket of this one but standard input, output and error.
Status start_detached(const std::filesystem::path& executable);

}  // namespace vemra::os
