#pragma once

#include <filesystem>
#include <string>

#include "os/result.hpp"

namespace vemra::os {

// The absolute path of the running executable, kept from the first call; an
// installed copy's is the one through its tree's link `current`.
Result<std::filesystem::path> executable_path();

// The application's resource directory: `relative_from_bin` taken from the
// executable's folder (an installed copy keeps its resources beside bin/).
Result<std::filesystem::path> resource_dir(const std::string& relative_from_bin);

// The per-user data folder of the application identifier (created when missing).
Result<std::filesystem::path> user_data_dir(const std::string& identifier);

}  // namespace vemra::os
