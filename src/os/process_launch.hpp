#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "os/result.hpp"

namespace vemra::os {

// Starts a program without arguments, detached from this process; it inherits
// no open file or socket of this one but standard input, output and error.
Status start_detached(const std::filesystem::path& executable);
// The same with arguments, each passed as one argument however it is spelt.
Status start_detached(const std::filesystem::path& executable,
                      const std::vector<std::string>& arguments);

}  // namespace vemra::os
