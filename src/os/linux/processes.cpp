#include "os/processes.hpp"

#include <dirent.h>

#include <cstdlib>
#include <memory>

#include "os/linux/proc_image_name.hpp"
#include "os/unicode_text.hpp"

namespace vemra::os {
namespace {

// Calls `visit` with the image name of every process until it returns true.
template <class Visit>
bool for_each_process_name(Visit visit) {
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

}  // namespace

bool is_process_running(std::string_view name) {
  return for_each_process_name(
      [&](const std::string& image) { return lower_case(to_valid_utf8(image)) == name; });
}

std::vector<std::string> running_process_names() {
  std::vector<std::string> names;
  for_each_process_name([&](const std::string& image) {
    names.push_back(image);
    return false;
  });
  return names;
}

}  // namespace vemra::os
