#pragma once

#include <cstdint>
#include <filesystem>

// What the temporary files of saves need of the platform.
namespace vemra::os {

// What the names of a file's temporary files begin with, followed by
// "PROCESS-N" (both decimal).
std::filesystem::path::string_type temporary_file_prefix(const std::filesystem::path& file_name);

std::uint64_t current_process_id();

// False only when no process `process_id` runs now.
bool process_may_be_running(std::uint64_t process_id);

}  // namespace vemra::os
