#include "os/process_walk.hpp"

#include <dirent.h>

#include <cstdlib>
#include <memory>

#include "os/linux/proc_image_name.hpp"

namespace vemra::os {

bool for_each_process_name(const std::function<bool(const std::string& image)>& visit) {
  const std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir);
  if (!proc) return false;
  while (const dirent* entry = readdir(proc.get())) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || pid <= 0) continue;
    // A process that ended during the walk has no name any more.
    if (auto name = linux_proc::process_image_name(pid)) {
      if (visit(*name)) return true;
    }
  }
  return false;
}

}  // namespace vemra::os
