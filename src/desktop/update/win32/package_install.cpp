#include "desktop/update/package_install.hpp"
#include "os/process_launch.hpp"

namespace vemra::desktop::update {
namespace {

// The installer's passive mode (progress shown, no questions) and its request
// to start the program again when it has finished.
const std::vector<std::string> kInstallerArguments = {"/passive", "/relaunch"};

}  // namespace

Result<AfterInstall> install_package(const std::filesystem::path& package,
                                     const std::filesystem::path&) {
  if (auto started = os::start_detached(package, kInstallerArguments); !started) {
    return started.error();
  }
  return AfterInstall::exit_now;
}

}  // namespace vemra::desktop::update
