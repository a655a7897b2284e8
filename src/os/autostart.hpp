#pragma once

#include <filesystem>
#include <string>

#include "os/result.hpp"

namespace vemra::os {

// Start at login for the current user, under the application's name: the
// executable starts without arguments.
//   Linux: an XDG autostart entry in $XDG_CONFIG_HOME/autostart (~/.config/autostart).
//   Windows: the values of that name under HKCU's ...\CurrentVersion\Run and
//   ...\CurrentVersion\Explorer\StartupApproved\Run.
Status enable_start_at_login(const std::string& app_name, const std::filesystem::path& executable);
Status disable_start_at_login(const std::string& app_name);
Result<bool> start_at_login_enabled(const std::string& app_name);

}  // namespace vemra::os
