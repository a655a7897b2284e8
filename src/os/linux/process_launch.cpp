#include "os/process_launch.hpp"

#include <spawn.h>

#include <cstring>
#include <string>

extern char** environ;

namespace vemra::os {

Status start_detached(const std::filesystem::path& executable) {
  std::string program = executable.string();
  char* argv[] = {program.data(), nullptr};
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (rc != 0) return Error{"cannot start " + program + ": " + std::strerror(rc)};
  return {};
}

}  // namespace vemra::os
