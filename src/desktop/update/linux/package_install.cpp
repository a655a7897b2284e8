/*
 * Installs an update on Linux. It unpacks the verified tar.gz beside the installed tree and checks
 * that the executable sits at the same relative place. It then exchanges the two folders in one
 * step. Each failure removes the staging folder before returning its error, and success answers so
 * the page restarts the program.
 */
#include <sys/stat.h>

#include "desktop/update/package_install.hpp"
#include "desktop/update/package_unpack.hpp"
#include "os/folder_swap.hpp"

namespace vemra::desktop::update {
namespace {

namespace fs = std::filesystem;
// 2 × 1024³ bytes, 2 GiB; a package that unpacks larger is refused by unpack_tar_gz.
constexpr std::uintmax_t kUnpackedLimit = 2ull * 1024 * 1024 * 1024;

bool is_executable_file(const fs::path& path) {
  struct stat info {};
  // lstat, not stat: a symbolic link at the executable's place fails even if it points to an
  // executable.
  return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IXUSR);
}

}  // namespace

Result<AfterInstall> install_package(const fs::path& package, const fs::path& executable) {
  // The install tree holds bin/ with the executable.
  const fs::path bin = executable.parent_path();
  if (bin.filename() != "bin") {
    return Error{"install: " + executable.string() + " is not in the bin folder of a tree"};
  }
  const fs::path tree = bin.parent_path();
  const fs::path inside = executable.lexically_relative(tree);
  // Example: /opt/app/bin/app gives tree /opt/app, inside bin/app and staged /opt/.app.update, a
  // hidden sibling of the tree.
  std::string staged_name = ".";
  staged_name += tree.filename().string();
  staged_name += ".update";
  const fs::path staged = tree.parent_path() / staged_name;

  std::error_code ec;
  fs::remove_all(staged, ec);  // what an earlier attempt left
  if (auto unpacked = unpack_tar_gz(package, staged, kUnpackedLimit); !unpacked) {
    fs::remove_all(staged, ec);
    return unpacked.error();
  }
  if (!is_executable_file(staged / inside)) {
    fs::remove_all(staged, ec);
    return Error{"install: the package holds no executable " + inside.string()};
  }
  if (auto swapped = os::exchange_folders(staged, tree); !swapped) {
    fs::remove_all(staged, ec);
    return swapped.error();
  }
  fs::remove_all(staged, ec);  // the old tree; the running program keeps its open files
  return AfterInstall::answer;
}

}  // namespace vemra::desktop::update
