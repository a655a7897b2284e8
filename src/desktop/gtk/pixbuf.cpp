/*
 * Copies RGBA pixels into a heap vector that the new pixbuf owns, with a row stride of width × 4.
 * The vector is freed by the pixbuf's destroy callback when the pixbuf is finalized.
 */
#include "desktop/gtk/pixbuf.hpp"

#include "desktop/backend_tray.hpp"

namespace vemra::desktop::gtk {

GdkPixbuf* pixbuf_from_rgba(std::uint32_t width, std::uint32_t height,
                            const std::vector<std::uint8_t>& rgba) {
  if (!pixels_fill(width, height, rgba.size())) return nullptr;
  auto* copy = new std::vector<std::uint8_t>(rgba);
  return gdk_pixbuf_new_from_data(
      copy->data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(width), static_cast<int>(height),
      static_cast<int>(width) * 4,
      [](guchar*, gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, copy);
}

}  // namespace vemra::desktop::gtk
