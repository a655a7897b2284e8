/*
 * Converts an RGBA image into an HICON. It checks the size, copies the pixels into a top-down
 * 32-bit DIB section in BGRA order, and adds an all-zero monochrome mask. It then builds the icon
 * from both bitmaps and deletes them.
 */
#include "desktop/win32/icon_handle.hpp"

#include <cstdint>
#include <limits>
#include <vector>

#include "desktop/backend_tray.hpp"

namespace vemra::desktop::win32 {

HICON icon_from_image(const Image& image) {
  // Capping each side at a quarter of LONG's maximum keeps width times four bytes within a LONG,
  // and keeps the negated height representable.
  constexpr auto max_side = static_cast<std::uint32_t>(std::numeric_limits<LONG>::max() / 4);
  if (!pixels_fill(image.width, image.height, image.rgba.size()) || image.width > max_side ||
      image.height > max_side) {
    return nullptr;
  }
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = static_cast<LONG>(image.width);
  header.bV5Height = -static_cast<LONG>(image.height);  // rows from the top
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;

  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP color = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                   &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (color == nullptr) return nullptr;
  auto* out = static_cast<std::uint8_t*>(bits);
  // Swaps red and blue into the byte order the masks above describe, with blue first in memory.
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    out[i + 0] = image.rgba[i + 2];
    out[i + 1] = image.rgba[i + 1];
    out[i + 2] = image.rgba[i + 0];
    out[i + 3] = image.rgba[i + 3];
  }
  // The alpha channel decides; the mask only has to exist.
  const std::vector<std::uint8_t> zeros((image.width + 15) / 16 * 2 * std::size_t{image.height});
  HBITMAP mask = CreateBitmap(static_cast<int>(image.width), static_cast<int>(image.height), 1, 1,
                              zeros.data());
  HICON icon = nullptr;
  if (mask != nullptr) {
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmMask = mask;
    info.hbmColor = color;
    icon = CreateIconIndirect(&info);
    // CreateIconIndirect makes its own copies of the bitmaps, so both are deleted whether or not
    // it succeeded.
    DeleteObject(mask);
  }
  DeleteObject(color);
  return icon;
}

}  // namespace vemra::desktop::win32
