#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "os/result.hpp"

namespace vemra::os {

// The longest file name (in bytes) that can be replaced: its temporary file
// (".NAME.tmp-PID-N") must stay within the 255 bytes a file name may take.
inline constexpr std::size_t MAX_REPLACED_FILE_NAME_BYTES = 255 - 27;

// Replaces a file's content so that a crash at any moment leaves either the
// old or the new content: a temporary file in the same folder, written and
// synced, renamed over the file, then the folder synced.
Status replace_file_atomically(const std::filesystem::path& path, std::string_view content);

// Makes a change of the folder's entries (a rename, a new file) durable.
// Windows keeps no such state apart: there it does nothing.
Status sync_folder(const std::filesystem::path& folder);

// Creates the folder and its missing parents, each one made durable in the
// folder that holds it.
Status create_folder_durably(const std::filesystem::path& folder);

}  // namespace vemra::os
