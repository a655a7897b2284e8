#pragma once

#include <map>
#include <string>
#include <string_view>

#include "os/result.hpp"

namespace vemra::desktop::update {

// One platform's package in a release manifest.
struct PlatformEntry {
  std::string url;
  std::string signature;  // Base64 of the package's minisign signature file
};

// The release manifest "latest.json": the released version with its notes and
// publication time, and a package per platform name.
struct Manifest {
  std::string version;
  std::string notes;
  std::string pub_date;
  std::map<std::string, PlatformEntry> platforms;
};

// Parses the manifest; an error names the first key that is missing or of
// the wrong type. "notes" and "pub_date" may be absent or null.
Result<Manifest> parse_manifest(std::string_view text);

// The entry of the named platform, or an error naming it.
Result<PlatformEntry> platform_entry(const Manifest& manifest, const std::string& platform);

// The platform name of this build's packages: "linux-x86_64" or "windows-x86_64".
std::string this_platform();

}  // namespace vemra::desktop::update
