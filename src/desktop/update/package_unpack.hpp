#pragma once

#include <cstdint>
#include <filesystem>

#include "os/result.hpp"

namespace vemra::desktop::update {

// Unpacks a gzip-compressed tar archive into `destination`, which must not
// exist yet. Regular files, folders and symbolic links only: an absolute
// name, a ".." component, a link that points outside the folder, an entry
// reached through a link, a hard link or a device or pipe refuses the whole
// archive, as does one whose unpacked size passes `size_limit`. Nothing
// runs from it; on an error the caller removes the half-written folder.
Status unpack_tar_gz(const std::filesystem::path& archive, const std::filesystem::path& destination,
                     std::uintmax_t size_limit);

}  // namespace vemra::desktop::update
