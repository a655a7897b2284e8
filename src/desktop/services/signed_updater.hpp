#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "desktop/service.hpp"

namespace vemra::desktop::services {

// What the updater service needs from its surroundings.
struct UpdaterServiceOptions {
  // Runs a task on the main loop, where the service ends the program; the
  // application's own loop when empty.
  std::function<void(std::function<void()>)> post_to_main;
  // The running program as it was started; the service asks the system at
  // its start when this is empty (before an update can rename its folder).
  std::filesystem::path executable;
  // Where downloaded packages wait; the system's temporary folder when empty.
  std::filesystem::path download_dir;
};

// The updater service: "check" reads the release manifest of the context's
// endpoint and answers a handle {rid, version, notes, pub_date} for a newer
// release, or null; "download_and_install" {rid} downloads, verifies and
// installs that release's package, then answers (Linux) or ends the program
// with 0 (Windows, where the installer starts it again). The blocking work
// runs on a worker thread of its own, one request after another.
std::unique_ptr<Service> make_signed_updater_service(UpdaterServiceOptions options);

}  // namespace vemra::desktop::services
