#include "os/paths.hpp"

#include <system_error>

namespace vemra::os {

Result<std::filesystem::path> resource_dir(const std::string& relative_from_bin) {
  auto exe = executable_path();
  if (!exe) return exe.error();
  std::error_code ec;
  auto dir = std::filesystem::weakly_canonical(exe.value().parent_path() / relative_from_bin, ec);
  if (ec) return Error{"cannot resolve the resource directory: " + ec.message()};
  if (!std::filesystem::is_directory(dir, ec)) {
    return Error{"the resource directory " + dir.string() + " does not exist"};
  }
  return dir;
}

}  // namespace vemra::os
