#include "os/process_walk.hpp"

#include <dirent.h>

#include <memory>

#include "os/linux/proc_image_name.hpp"

namespace vemra::os {
namespace {

bool is_process_id(const char* name) {
  if (*name < '1' || *name > '9') return false;
  while (*++name != '\0') {
    if (*name < '0' || *name > '9') return false;
  }
  return true;
}

}  // namespace

bool for_each_process_name(const std::function<bool(const std::string& image)>& visit) {
  const std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir);
  if (!proc) return false;
  const int proc_fd = dirfd(proc.get());
  while (const dirent* entry = readdir(proc.get())) {
    if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN) continue;
    if (!is_process_id(entry->d_name)) continue;
    // A process that ended during the walk has no name any more.
    if (auto name = linux_proc::process_image_name_at(proc_fd, entry->d_name)) {
      if (visit(*name)) return true;
    }
  }
  return false;
}

}  // namespace vemra::os
