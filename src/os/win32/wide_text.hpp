#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "os/text_encoding.hpp"

namespace vemra::os::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows keeps text in UTF-16 units");

// The Windows API's wide strings through the program's one UTF-16 conversion.
inline std::wstring widen(std::string_view utf8) {
  const std::u16string units = utf8_to_utf16_lossy(utf8);
  return std::wstring(reinterpret_cast<const wchar_t*>(units.data()), units.size());
}

inline std::string narrow(std::wstring_view utf16) {
  return utf16_to_utf8_lossy(
      std::u16string_view(reinterpret_cast<const char16_t*>(utf16.data()), utf16.size()));
}

// Copies `text` into a fixed field of the Windows API with its terminator,
// cut to fit where it is longer, never between the halves of a surrogate pair.
template <std::size_t N>
void copy_cut(std::wstring_view text, wchar_t (&field)[N]) {
  static_assert(N > 0);
  std::size_t length = std::min(text.size(), N - 1);
  const bool cut = length < text.size();
  if (cut && length > 0 && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF) --length;
  std::copy_n(text.data(), length, field);
  field[length] = L'\0';
}

}  // namespace vemra::os::win32
