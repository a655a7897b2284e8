#pragma once

#include <cstdint>
#include <filesystem>

#include "os/result.hpp"

namespace vemra::desktop::update {

// How much one archive may put on the disk.
struct UnpackLimits {
  std::uintmax_t bytes = 0;    // of regular files' contents, added up
  std::uintmax_t entries = 0;  // files, folders and links
};

// Unpacks a gzip-compressed tar archive into `destination`, which must not
// exist yet. Regular files, folders and symbolic links only: an absolute
// name, a ".." component, a name or link target holding a NUL, a link that
// points outside the folder, an entry reached through a link, a hard link or
// a device or pipe refuses the whole archive, as does one that passes either
// limit. Nothing runs from it; on an error the caller removes the
// half-written folder.
Status unpack_tar_gz(const std::filesystem::path& archive, const std::filesystem::path& destination,
                     UnpackLimits limits);

}  // namespace vemra::desktop::update
