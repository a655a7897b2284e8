#include "revit_watcher/title_parser.hpp"

#include "os/unicode_text.hpp"

namespace vemra::revit_watcher {
namespace {

constexpr std::string_view kSeparator = " - ";

std::string_view before_separator(std::string_view text) {
  return text.substr(0, text.find(kSeparator));
}

}  // namespace

bool has_ext(std::string_view text, const std::vector<std::string>& extensions) {
  const std::string lower = os::lower_case(text);
  for (const auto& extension : extensions) {
    if (lower.find(extension) != std::string::npos) return true;
  }
  return false;
}

std::string parse_title(std::string_view title, const std::vector<std::string>& extensions) {
  if (const auto bracket = title.find('['); bracket != std::string_view::npos) {
    std::string_view candidate = before_separator(title.substr(bracket + 1));
    while (candidate.ends_with(']')) candidate.remove_suffix(1);
    candidate = os::trim_white_space(candidate);
    if (has_ext(candidate, extensions)) return std::string(candidate);
  }
  const std::string_view piece = before_separator(title);
  if (has_ext(piece, extensions)) return std::string(os::trim_white_space(piece));
  return std::string(os::trim_white_space(title));
}

}  // namespace vemra::revit_watcher
