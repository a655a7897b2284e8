#include "os/folder_swap.hpp"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <cstring>

namespace vemra::os {
namespace {

Status failure(const std::filesystem::path& a, const std::filesystem::path& b) {
  return Error{"cannot exchange " + a.string() + " and " + b.string() + ": " +
               std::strerror(errno)};
}

}  // namespace

Status exchange_folders(const std::filesystem::path& a, const std::filesystem::path& b) {
  if (renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS) return failure(a, b);
  // A file system without the exchange: `b` goes aside under a third name
  // until `a` has taken its place, and comes back if it cannot.
  const std::filesystem::path aside = b.string() + ".aside";
  if (std::rename(b.c_str(), aside.c_str()) != 0) return failure(a, b);
  if (std::rename(a.c_str(), b.c_str()) != 0) {
    Status error = failure(a, b);
    std::rename(aside.c_str(), b.c_str());
    return error;
  }
  if (std::rename(aside.c_str(), a.c_str()) != 0) return failure(a, b);
  return {};
}

}  // namespace vemra::os
