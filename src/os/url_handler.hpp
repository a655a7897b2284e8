#pragma once

#include <string>

#include "os/result.hpp"

namespace vemra::os {

// Opens an address with the user's default handler for its scheme.
Status open_with_default_handler(const std::string& url);

}  // namespace vemra::os
