#pragma once

#include <cstddef>
#include <cstdint>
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

// The temporary file that save number `n` of `path` by the process
// `process_id` writes before it renames it over `path`.
std::filesystem::path temporary_file_of(const std::filesystem::path& path, std::uint64_t process_id,
                                        std::uint64_t n);

// Whether `name` is the name of some file's temporary file.
bool is_temporary_file_name(std::string_view name);

// Removes the temporary files that interrupted saves of `path` left behind:
// those of this process, which must call it where none of its own saves of
// `path` runs, and those of processes that no longer run. The file of a save
// another running process may still be writing is kept. Returns how many
// files were removed; a file that cannot be removed stays.
std::size_t remove_stale_temporary_files(const std::filesystem::path& path);

// Makes a change of the folder's entries (a rename, a new file) durable.
// Windows keeps no such state apart: there it does nothing.
Status sync_folder(const std::filesystem::path& folder);

// Creates the folder and its missing parents, each one made durable in the
// folder that holds it.
Status create_folder_durably(const std::filesystem::path& folder);

}  // namespace vemra::os
