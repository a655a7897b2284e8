#pragma once

#include <string>

#include "desktop/service.hpp"

namespace vemra::desktop::services {

// Rejection text for a granted command that this shell does not carry out.
std::string unsupported_command_text(const std::string& service, const std::string& command);

}  // namespace vemra::desktop::services
