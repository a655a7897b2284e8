#pragma once

#include <windows.h>

#include "desktop/app.hpp"

namespace vemra::desktop::win32 {

// A new icon of the image's size with its alpha channel; null when the size
// and the pixels disagree or there are none. The caller destroys it.
HICON icon_from_image(const Image& image);

}  // namespace vemra::desktop::win32
