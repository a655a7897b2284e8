#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vemra::desktop::update {

// A semantic version: MAJOR.MINOR.PATCH, an optional pre-release after "-"
// and optional build metadata after "+" (kept out of every comparison).
struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers
};

// Nothing for a text that is not a semantic version (leading zeros, empty
// identifiers and a leading "v" included).
std::optional<Version> parse_version(std::string_view text);

// Negative, zero or positive as `a` precedes, equals or follows `b`: numeric
// parts compare as numbers, a pre-release precedes its release, pre-release
// identifiers compare numerically when both are numbers, numbers precede
// words, and a shorter list of equal identifiers comes first.
int compare_versions(const Version& a, const Version& b);

inline bool is_newer(const Version& candidate, const Version& running) {
  return compare_versions(candidate, running) > 0;
}

}  // namespace vemra::desktop::update
