#pragma once

#include <filesystem>

#include "os/result.hpp"

namespace vemra::os {

// Exchanges two folders of one file system in one step: each name then
// holds what the other held, and at no moment is either name missing.
Status exchange_folders(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace vemra::os
