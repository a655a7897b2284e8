#include "support/linux/private_bus.hpp"

#include <chrono>
#include <stdexcept>

#include "support/eventually.hpp"
#include "support/linux/child_process.hpp"

namespace vemra::testing {

void PrivateBus::start() {
  folder.emplace("vt-bus");
  dir = folder->path().string();
  SpawnOptions options;
  options.stdout_path = dir + "/address";
  options.stderr_path = dir + "/bus.log";
  pid =
      spawn_process({"dbus-daemon",
                     std::string("--config-file=") + VEMRA_SOURCE_DIR + "/scripts/private-bus.conf",
                     "--address=unix:dir=" + dir, "--nofork", "--print-address=1"},
                    options);
  const bool started = eventually(
      [&] {
        address = read_text(dir + "/address");
        return address.find('\n') != std::string::npos;
      },
      std::chrono::seconds(10));
  if (!started)
    throw std::runtime_error("the private bus did not start: " + read_text(dir + "/bus.log"));
  address = address.substr(0, address.find('\n'));
}

void PrivateBus::stop() {
  stop_process(pid);
  pid = -1;
  folder.reset();
}

}  // namespace vemra::testing
