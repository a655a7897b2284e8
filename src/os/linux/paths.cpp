#include "os/paths.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "os/program_tree.hpp"

namespace vemra::os {

Result<std::filesystem::path> executable_path() {
  // Read once. An installed copy is named through its tree's link `current`,
  // so a restart after an update, the start-at-login entry and the resources
  // all reach the version that link names.
  static const Result<std::filesystem::path> started_as = []() -> Result<std::filesystem::path> {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return Error{"cannot find the executable: " + ec.message()};
    return through_current_link(path);
  }();
  return started_as;
}

Result<std::filesystem::path> user_data_dir(const std::string& identifier) {
  std::filesystem::path base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else if (home != nullptr && home[0] != '\0') {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    return Error{"no home folder to keep the application's data in"};
  }
  auto dir = base / identifier;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return Error{"cannot create " + dir.string() + ": " + ec.message()};
  return dir;
}

}  // namespace vemra::os
