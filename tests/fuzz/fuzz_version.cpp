// Versions from a manifest: up to three texts, one a line, parsed and
// compared. The order must be a total order whatever the texts hold.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "update/version.hpp"

using namespace vemra::desktop::update;

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

int sign(int value) {
  return (value > 0) - (value < 0);
}

std::string text_of(const Version& v) {
  std::string text =
      std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
  for (std::size_t i = 0; i < v.pre_release.size(); ++i) {
    text += (i == 0 ? "-" : ".") + v.pre_release[i];
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<Version> versions;
  for (int i = 0; i < 3 && !input.empty(); ++i) {
    const auto end = input.find('\n');
    const std::string_view text = input.substr(0, end);
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    const auto parsed = parse_version(text);
    if (!parsed) continue;
    const Version& v = *parsed;
    // Build metadata takes no part; written without it, the version reads back equal.
    const auto plain = parse_version(text_of(v));
    check(plain.has_value() && compare_versions(*plain, v) == 0);
    check(text.substr(0, text.find('+')) == text_of(v));
    if (!v.pre_release.empty()) {
      Version release = v;
      release.pre_release.clear();
      check(compare_versions(v, release) < 0 && is_newer(release, v));
    }
    versions.push_back(v);
  }

  for (const Version& a : versions) {
    check(compare_versions(a, a) == 0 && !is_newer(a, a));
    for (const Version& b : versions) {
      const int ab = sign(compare_versions(a, b));
      check(ab == -sign(compare_versions(b, a)));
      check(is_newer(a, b) == (ab > 0));
      for (const Version& c : versions) {
        const int bc = sign(compare_versions(b, c));
        const int ac = sign(compare_versions(a, c));
        if (ab <= 0 && bc <= 0) check(ac <= 0 && (ac < 0 || (ab == 0 && bc == 0)));
        if (ab == 0) check(ac == bc);
      }
    }
  }
  return 0;
}
