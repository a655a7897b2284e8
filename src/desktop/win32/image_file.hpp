#pragma once

#include <filesystem>

#include "desktop/app.hpp"

namespace vemra::desktop::win32 {

// An image file decoded to RGBA by the Windows imaging component (PNG, BMP,
// ICO, JPEG, GIF, TIFF). COM must be initialised on the calling thread.
Result<Image> read_image_file(const std::filesystem::path& path);

}  // namespace vemra::desktop::win32
