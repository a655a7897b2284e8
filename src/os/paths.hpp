#pragma once

#include <filesystem>
#include <string>

#include "os/result.hpp"

namespace vemra::os {

// The absolute path the running executable was started from (kept from the
// first call, so an update that moves the installed tree aside cannot change it).
Result<std::filesystem::path> executable_path();

// The application's resource directory: `relative_from_bin` taken from the
// executable's folder (an installed copy keeps its resources beside bin/).
Result<std::filesystem::path> resource_dir(const std::string& relative_from_bin);

// The per-user data folder of the application identifier (created when missing).
Result<std::filesystem::path> user_data_dir(const std::string& identifier);

}  // namespace vemra::os
