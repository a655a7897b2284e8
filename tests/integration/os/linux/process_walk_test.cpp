// Which processes the walk of /proc names, and by what.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "os/processes.hpp"
#include "support/eventually.hpp"
#include "support/files.hpp"
#include "support/linux/child_process.hpp"

namespace vemra {
namespace {

using namespace std::chrono_literals;

// A copy of a system program under a name of this run only: the walk sees
// every process of the machine.
std::string copy_program(const testing::TempFolder& folder, const char* program,
                         const std::string& name) {
  const auto copy = folder.path() / name;
  std::filesystem::copy_file(program, copy);
  std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
  return copy.string();
}

char process_state(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

TEST(ProcessWalk, AProcessThatEndedButIsNotReapedDoesNotRun) {
  testing::TempFolder folder;
  const std::string name = "Ended" + std::to_string(getpid()) + ".EXE";
  const pid_t pid = testing::spawn_process({copy_program(folder, "/bin/true", name)});
  ASSERT_TRUE(testing::eventually([&] { return process_state(pid) == 'Z'; }));
  EXPECT_FALSE(os::is_process_running("ended" + std::to_string(getpid()) + ".exe"));
  waitpid(pid, nullptr, 0);
}

TEST(ProcessWalk, AnotherUsersProcessIsNamedThoughItsImageCannotBeRead) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to walk as another user";
  testing::TempFolder folder;
  const std::string tag = std::to_string(getpid());
  const pid_t tool =
      testing::spawn_process({copy_program(folder, "/bin/sleep", "Walk" + tag + ".EXE"), "60"});
  ASSERT_TRUE(testing::eventually([&] { return os::is_process_running("walk" + tag + ".exe"); }));

  // The walk made by the unprivileged user "nobody", for the tool run by root
  // and for a name nobody runs. Exit codes: 0 as expected, 1 another answer,
  // 2 the user could not be changed, 3 the tool's image link was readable.
  const pid_t walker = fork();
  ASSERT_GE(walker, 0);
  if (walker == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    char target[256];
    const std::string link = "/proc/" + std::to_string(tool) + "/exe";
    if (readlink(link.c_str(), target, sizeof target) >= 0) _exit(3);
    const std::string running = "walk" + tag + ".exe", absent = "absent" + tag + ".exe";
    const std::string_view names[] = {running, absent};
    _exit(os::which_processes_run(names) == std::vector<bool>{true, false} ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(walker, &status, 0), walker);
  kill(tool, SIGKILL);
  waitpid(tool, nullptr, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace vemra
