#include "desktop/json_text.hpp"

#include <optional>

#include "os/json_nesting.hpp"

namespace vemra::desktop {
namespace {

// The UTF-16 unit of the escape "\uXXXX" at `at` (the backslash), if there is one.
std::optional<unsigned> unicode_escape_at(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
  unsigned unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    const char c = text[i];
    unit <<= 4;
    if (c >= '0' && c <= '9') {
      unit |= static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      unit |= static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      unit |= static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
  }
  return unit;
}

bool is_high_surrogate(unsigned unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool is_low_surrogate(unsigned unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

Result<std::string> repair_json_text(std::string_view text, int max_depth) {
  if (os::json_nests_too_deep(text, max_depth)) {
    return Error{"a page message may nest arrays and objects at most " +
                 std::to_string(max_depth - 1) + " deep"};
  }
  std::string out;
  out.reserve(text.size());
  bool in_string = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (!in_string) {
      if (c == '"') in_string = true;
      out.push_back(c);
      ++i;
      continue;
    }
    if (c == '"') {
      in_string = false;
    } else if (c == '\\') {
      auto unit = unicode_escape_at(text, i);
      if (!unit) {
        // Any other escape: its two characters as they are.
        out.append(text.substr(i, 2));
        i += 2;
        continue;
      }
      if (is_high_surrogate(*unit)) {
        auto next = unicode_escape_at(text, i + 6);
        if (next && is_low_surrogate(*next)) {
          out.append(text.substr(i, 12));
          i += 12;
          continue;
        }
      }
      out.append(is_high_surrogate(*unit) || is_low_surrogate(*unit) ? "\\ufffd"
                                                                     : text.substr(i, 6));
      i += 6;
      continue;
    }
    out.push_back(c);
    ++i;
  }
  return out;
}

}  // namespace vemra::desktop
