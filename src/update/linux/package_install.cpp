#include <sys/stat.h>

#include "os/program_tree.hpp"
#include "update/package_install.hpp"
#include "update/package_unpack.hpp"

namespace vemra::desktop::update {
namespace {

namespace fs = std::filesystem;
// The program's own tree holds a few dozen files; the bounds leave room and
// keep a hostile signed package from filling the disk or its inodes.
constexpr UnpackLimits kUnpackLimits{2ull * 1024 * 1024 * 1024, 10'000};

bool is_executable_file(const fs::path& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IXUSR);
}

}  // namespace

Status can_install_for(const fs::path& executable) {
  if (auto tree = os::program_tree_of(executable); !tree) return tree.error();
  return {};
}

Result<AfterInstall> install_package(const fs::path& package, const std::string& version,
                                     const fs::path& executable) {
  auto found = os::program_tree_of(executable);
  if (!found) return found.error();
  const os::ProgramTree& tree = found.value();
  if (version == tree.current) {
    return Error{"install: version " + version + " is installed already"};
  }

  const fs::path partial = tree.root / os::partial_folder_name(version);
  const fs::path folder = tree.version_folder(version);
  std::error_code ec;
  fs::remove_all(partial, ec);  // what an interrupted attempt left
  fs::remove_all(folder, ec);   // not the current version: nothing starts from it
  if (auto unpacked = unpack_tar_gz(package, partial, kUnpackLimits); !unpacked) {
    fs::remove_all(partial, ec);
    return unpacked.error();
  }
  if (!is_executable_file(partial / tree.executable_in_version)) {
    fs::remove_all(partial, ec);
    return Error{"install: the package holds no executable " + tree.executable_in_version.string()};
  }
  fs::rename(partial, folder, ec);
  if (ec) {
    Error error{"install: cannot name the new version " + folder.string() + ": " + ec.message()};
    fs::remove_all(partial, ec);
    return error;
  }
  if (auto switched = os::switch_current_version(tree, version); !switched) {
    fs::remove_all(folder, ec);
    return switched.error();
  }
  return AfterInstall::answer;
}

void remove_update_leftovers(const fs::path& executable) {
  if (auto tree = os::program_tree_of(executable)) os::remove_leftovers(tree.value());
}

}  // namespace vemra::desktop::update
