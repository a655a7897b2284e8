/*
 * Decodes an image file with gdk-pixbuf and makes sure it has an alpha channel. The rows are then
 * copied into one packed RGBA buffer, width × 4 bytes per row, without the pixbuf's row padding.
 */
#include "desktop/gtk/image_file.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>

#include "os/linux/glib_owner.hpp"

namespace vemra::desktop::gtk {

Result<Image> read_image_file(const std::filesystem::path& path) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(GdkPixbuf) loaded = gdk_pixbuf_new_from_file(path.c_str(), &error);
  if (loaded == nullptr) return os::error_from_glib(error, "cannot load " + path.string());
  // Adding alpha with FALSE makes every pixel opaque. The ref on the existing pixbuf balances the
  // autoptr's unref, so both branches own one reference.
  g_autoptr(GdkPixbuf) rgba = gdk_pixbuf_get_has_alpha(loaded)
                                  ? GDK_PIXBUF(g_object_ref(loaded))
                                  : gdk_pixbuf_add_alpha(loaded, FALSE, 0, 0, 0);
  Image image;
  image.width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(rgba));
  image.height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(rgba));
  const int stride = gdk_pixbuf_get_rowstride(rgba);
  const guchar* pixels = gdk_pixbuf_read_pixels(rgba);
  image.rgba.reserve(static_cast<std::size_t>(image.width) * image.height * 4);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    // The stride can exceed width × 4. For a 3-pixel row only 12 bytes are taken, and the rest of
    // the stride is skipped.
    const guchar* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    image.rgba.insert(image.rgba.end(), row, row + std::size_t{image.width} * 4);
  }
  return image;
}

}  // namespace vemra::desktop::gtk
