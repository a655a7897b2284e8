#pragma once

#include <filesystem>

#include "os/result.hpp"

namespace vemra::os {

// Starts a program without arguments, detached from this process.
Status start_detached(const std::filesystem::path& executable);

}  // namespace vemra::os
