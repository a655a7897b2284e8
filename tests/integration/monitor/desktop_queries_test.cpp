#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "os/foreground_window.hpp"
#include "os/input_idle.hpp"
#include "os/processes.hpp"
#include "revit_watcher/activity_watcher.hpp"

extern char** environ;

namespace vemra {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A copy of the window helper under the given file name, running with the
// given arguments.
class HelperProcess {
 public:
  HelperProcess(const std::string& file_name, std::vector<std::string> args) {
    dir_ = fs::temp_directory_path() /
           ("monitor-test-" + std::to_string(getpid()) + "-" + std::to_string(counter_++));
    fs::create_directories(dir_);
    path_ = dir_ / file_name;
    fs::copy_file(MONITOR_WINDOW_HELPER, path_);
    std::string program = path_.string();
    std::vector<char*> argv{program.data()};
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) pid_ = 0;
  }
  ~HelperProcess() {
    stop();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  void stop() {
    if (pid_ == 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

 private:
  static inline int counter_ = 0;
  fs::path dir_, path_;
  pid_t pid_ = 0;
};

// Polls until the condition holds or five seconds pass.
template <class Condition>
bool eventually(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return condition();
}

TEST(DesktopQueries, ForegroundWindowGivesItsLowerCaseExecutableAndItsTitle) {
  struct Case {
    const char* name;
    std::string file_name;
    std::vector<std::string> args;
    os::ForegroundApp expected;
  } const cases[] = {
      {"utf-8 title",
       "Revit.exe",
       {"Editor 2024 - [Casa Nova.rvt - Planta 1] Início"},
       {"revit.exe", "Editor 2024 - [Casa Nova.rvt - Planta 1] Início"}},
      {"latin-1 WM_NAME only",
       "SKETCHUP.EXE",
       {"Casa Nova.skp - Edição", "--latin1-wm-name"},
       {"sketchup.exe", "Casa Nova.skp - Edição"}},
      {"title kept untrimmed", "ΣΧΕΔΙΟ.exe", {"  Casa.rvt  "}, {"σχεδιο.exe", "  Casa.rvt  "}},
  };
  for (const auto& c : cases) {
    HelperProcess helper(c.file_name, c.args);
    EXPECT_TRUE(eventually([&] { return os::foreground_app() == c.expected; })) << c.name;
    const auto front = os::foreground_app();
    if (front) {
      EXPECT_EQ(*front, c.expected) << c.name;
    }
  }
}

TEST(DesktopQueries, NothingForAWindowWithoutAProcessIdOrWithoutATitle) {
  {
    HelperProcess helper("revit.exe", {"Casa.rvt", "--no-pid"});
    std::this_thread::sleep_for(1500ms);
    const auto front = os::foreground_app();
    EXPECT_TRUE(!front || front->exe_name != "revit.exe");
  }
  {
    HelperProcess helper("revit.exe", {""});
    std::this_thread::sleep_for(1500ms);
    const auto front = os::foreground_app();
    EXPECT_TRUE(!front || front->exe_name != "revit.exe");
  }
}

TEST(DesktopQueries, ProcessesAreFoundByTheirWholeLowerCaseFileName) {
  // Names of this run only: the walk sees every process of the machine.
  const std::string tool = "tool" + std::to_string(getpid());
  const std::string name = tool + ".exe";
  EXPECT_FALSE(os::is_process_running(name));
  {
    HelperProcess helper("Tool" + std::to_string(getpid()) + ".EXE", {"Casa.rvt"});
    EXPECT_TRUE(eventually([&] { return os::is_process_running(name); }));
    EXPECT_FALSE(os::is_process_running(tool));
    EXPECT_FALSE(os::is_process_running(name.substr(1)));
    const auto names = os::running_process_names();
    EXPECT_NE(std::find(names.begin(), names.end(), "Tool" + std::to_string(getpid()) + ".EXE"),
              names.end());
  }
  EXPECT_FALSE(os::is_process_running(name));
  HelperProcess backup(name + ".bak", {"x"});
  HelperProcess prefixed("my" + name, {"x"});
  EXPECT_TRUE(eventually([&] { return os::is_process_running("my" + name); }));
  EXPECT_FALSE(os::is_process_running(name));
}

TEST(DesktopQueries, IdleTimeGrowsWithoutInputAndRestartsWithIt) {
  ASSERT_EQ(std::system("xdotool mousemove 10 10 mousemove 20 20"), 0);
  const auto after_input = os::milliseconds_since_last_input();
  ASSERT_TRUE(after_input.has_value());
  EXPECT_LT(*after_input, 1000u);
  std::this_thread::sleep_for(1200ms);
  const auto later = os::milliseconds_since_last_input();
  ASSERT_TRUE(later.has_value());
  EXPECT_GE(*later, *after_input + 1000);
}

TEST(DesktopQueries, TheWatcherFollowsARealToolFromFrontToExit) {
  std::vector<std::string> sent;
  auto environment = revit_watcher::system_watcher_environment(nullptr);
  environment.emit = [&](const std::string& channel, const desktop::Json& payload) -> Status {
    sent.push_back(channel + " " + payload["event"].get<std::string>() + " " +
                   payload.value("doc_title", std::string()));
    return {};
  };
  // No idle report in this test.
  environment.milliseconds_since_last_input = [] { return std::optional<std::uint64_t>(0); };
  if (os::is_process_running("revit.exe")) {
    GTEST_SKIP() << "another revit.exe runs on this machine";
  }
  revit_watcher::ActivityWatcher watcher(environment);
  {
    HelperProcess helper("revit.exe", {"Editor - [Obra.rvt - 3D]"});
    ASSERT_TRUE(eventually([] {
      const auto front = os::foreground_app();
      return front && front->exe_name == "revit.exe";
    }));
    watcher.run_pass();
  }
  watcher.run_pass();
  EXPECT_EQ(sent, (std::vector<std::string>{"vemra://revit-event doc-changed Obra.rvt",
                                            "vemra://revit-event doc-closed Obra.rvt"}));
}

}  // namespace
}  // namespace vemra
