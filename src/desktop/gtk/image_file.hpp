#pragma once

#include <filesystem>

#include "desktop/app.hpp"

namespace vemra::desktop::gtk {

// An image file decoded to RGBA by gdk-pixbuf; the loader's text on failure.
Result<Image> read_image_file(const std::filesystem::path& path);

}  // namespace vemra::desktop::gtk
