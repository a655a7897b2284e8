#pragma once

#include <filesystem>
#include <string_view>

#include "os/result.hpp"

namespace vemra::os {

// Replaces a file's content so that a crash at any moment leaves either the
// old or the new content: a temporary file in the same folder, written and
// synced, renamed over the file, then the folder synced.
Status replace_file_atomically(const std::filesystem::path& path, std::string_view content);

}  // namespace vemra::os
