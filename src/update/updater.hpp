#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "os/result.hpp"
#include "update/manifest.hpp"
#include "update/package_install.hpp"

namespace vemra::desktop::update {

struct UpdaterSettings {
  std::vector<std::string> endpoints;  // the release manifest's address first
  std::string pubkey;                  // as the application context carries it
  std::string running_version;
  std::string platform;                // this build's entry in the manifest
  std::filesystem::path executable;    // the running program, as it was started
  std::filesystem::path download_dir;  // where packages wait to be installed
  std::string agent;                   // the name the requests give for the program
  // Builds for tests only: the manifest and packages may come over plain
  // http from this computer. Otherwise HTTPS only.
  bool plain_http_to_loopback = false;
};

// A newer release the manifest offers, with this platform's package.
struct Release {
  std::string version;
  std::string notes;
  std::string pub_date;
  PlatformEntry package;
};

// The updater's blocking work, for a worker thread.
class Updater {
 public:
  explicit Updater(UpdaterSettings settings) : settings_(std::move(settings)) {}

  // The release when the manifest's version is newer than the running one,
  // nothing when it is not; an error for an unreachable endpoint, a
  // malformed manifest, an unreadable version or no entry for this platform.
  Result<std::optional<Release>> check() const;

  // Downloads the release's package, verifies its signature, and installs it.
  // Nothing is unpacked or started before the signature verifies, and the
  // signed trusted comment must name the release's version ("version:X"),
  // newer than the running one, so an old signed package cannot come back
  // under a newer manifest.
  Result<AfterInstall> download_and_install(const Release& release) const;

 private:
  UpdaterSettings settings_;
};

// The version a signature's trusted comment names with "version:X".
std::optional<std::string> signed_version(const std::string& trusted_comment);

}  // namespace vemra::desktop::update
