#include "os/utf16.hpp"

#include "os/unicode_text.hpp"

namespace vemra::os {

std::string decode_utf16_lossy(const char16_t* units, std::size_t count) {
  std::string out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    char32_t unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      char32_t low = units[++i];
      append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      append_utf8(out, 0xFFFD);
    } else {
      append_utf8(out, unit);
    }
  }
  return out;
}

std::size_t length_up_to_nul(const char16_t* units, std::size_t capacity) {
  std::size_t length = 0;
  while (length < capacity && units[length] != 0) ++length;
  return length;
}

}  // namespace vemra::os
