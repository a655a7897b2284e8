#include "update/package_install.hpp"
#include "os/process_launch.hpp"

namespace vemra::desktop::update {
namespace {

// The installer's passive mode (progress shown, no questions) and its request
// to start the program again when it has finished.
const std::vector<std::string> kInstallerArguments = {"/passive", "/relaunch"};

}  // namespace

// The installer puts the program where it belongs.
Status can_install_for(const std::filesystem::path&) {
  return {};
}

Result<AfterInstall> install_package(const std::filesystem::path& package, const std::string&,
                                     const std::filesystem::path&) {
  if (auto started = os::start_detached(package, kInstallerArguments); !started) {
    return started.error();
  }
  return AfterInstall::exit_now;
}

// The installer replaces the program: nothing is left beside it.
void remove_update_leftovers(const std::filesystem::path&) {}

}  // namespace vemra::desktop::update
