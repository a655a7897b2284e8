#include "context/window_icon.hpp"

#include <cmath>

namespace vemra::context {
namespace {

struct Rgba {
  std::uint8_t r, g, b, a;
};

constexpr Rgba kDark{0x0e, 0x0e, 0x0d, 0xff};
constexpr Rgba kAmber{0xff, 0xc8, 0x80, 0xff};
constexpr Rgba kClear{0, 0, 0, 0};

// Whether the point lies in a rectangle with rounded corners (24-unit drawing space).
bool inside_rounded(double px, double py, double x, double y, double w, double h, double r) {
  if (px < x || py < y || px > x + w || py > y + h) return false;
  double cx = std::fmax(x + r, std::fmin(px, x + w - r));
  double cy = std::fmax(y + r, std::fmin(py, y + h - r));
  double dx = px - cx, dy = py - cy;
  return dx * dx + dy * dy <= r * r;
}

Rgba logo_colour_at(double px, double py) {
  bool bar = (px >= 11.25 && px <= 12.75 && py >= 7 && py <= 17) ||
             (px >= 8 && px <= 16 && py >= 11.25 && py <= 12.75);
  if (inside_rounded(px, py, 8, 7, 8, 10, 1.25) && !bar) return kAmber;
  if (inside_rounded(px, py, 1, 1, 22, 22, 6)) return kDark;
  return kClear;
}

}  // namespace

Icon draw_default_window_icon() {
  constexpr std::uint32_t kSize = 16;
  Icon icon{kSize, kSize, std::vector<std::uint8_t>(std::size_t{kSize} * kSize * 4)};
  const double scale = 24.0 / kSize;
  for (std::uint32_t y = 0; y < kSize; ++y) {
    for (std::uint32_t x = 0; x < kSize; ++x) {
      Rgba c = logo_colour_at((x + 0.5) * scale, (y + 0.5) * scale);
      std::uint8_t* p = &icon.rgba[(std::size_t{y} * kSize + x) * 4];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = c.a;
    }
  }
  return icon;
}

}  // namespace vemra::context
