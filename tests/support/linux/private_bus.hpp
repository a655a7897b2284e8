#pragma once

// A private D-Bus session bus a test starts for itself, its socket in a short
// temporary folder of its own. It has no service files (scripts/private-bus.conf):
// it starts nothing by itself, so no accessibility bus, keyring or other
// service can appear on it, prompt, or outlive the test.

#include <sys/types.h>

#include <optional>
#include <string>

#include "support/files.hpp"

namespace vemra::testing {

struct PrivateBus {
  std::optional<TempFolder> folder;
  std::string dir;
  std::string address;
  pid_t pid = -1;

  // Starts the daemon, its output in the folder's bus.log, and waits for its address.
  void start();
  // Ends the daemon and waits for its end, then removes the folder.
  void stop();
};

}  // namespace vemra::testing
