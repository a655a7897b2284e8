#include "os/process_launch.hpp"

#include <spawn.h>

#include <string>
#include <vector>

#include "os/system_error.hpp"

extern char** environ;

namespace vemra::os {

Status start_detached(const std::filesystem::path& executable) {
  return start_detached(executable, {});
}

Status start_detached(const std::filesystem::path& executable,
                      const std::vector<std::string>& arguments) {
  std::string program = executable.string();
  std::vector<std::string> copies(arguments);
  std::vector<char*> argv{program.data()};
  for (auto& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  // Descriptors opened without close-on-exec (by a library, say) stay here:
  // the listening socket of this copy must not keep its port from the next.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (rc != 0) return Error{"cannot start " + program + ": " + system_error_text(rc)};
  return {};
}

}  // namespace vemra::os
