#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <vector>

namespace vemra::desktop::gtk {

// A new pixbuf holding a copy of 8-bit RGBA pixels; null when the size and the
// pixels disagree or there are none.
GdkPixbuf* pixbuf_from_rgba(std::uint32_t width, std::uint32_t height,
                            const std::vector<std::uint8_t>& rgba);

}  // namespace vemra::desktop::gtk
