// The cost of one watcher pass with the system's own queries beside one bare
// walk of /proc (each process's image link read, nothing else), at several
// process counts; the extra processes are sleeping children of the benchmark
// (sleep).
// A window of the benchmark stands in front as Revit's, its process a copy of
// sleep named Revit.exe started after the children, so that the walk for a
// remembered document meets it last. The three are measured in turns:
//   bare walk       opendir, readdir, readlinkat of PID/exe for every process
//   nothing known   a new watcher's first pass: idle, foreground, title, event
//   document known  a pass with Revit's document remembered: idle, one walk,
//                   foreground, title, event
// Usage: bench_monitor_watcher_pass [EXTRA_PROCESSES...]   (under an X desktop
// with a window manager that activates new windows)
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <xcb/xcb.h>

#include "os/foreground_window.hpp"
#include "revit_watcher/activity_watcher.hpp"

namespace {

using Clock = std::chrono::steady_clock;

pid_t spawn(const std::string& program, const char* argument) {
  const pid_t pid = fork();
  if (pid == 0) {
    execl(program.c_str(), program.c_str(), argument, static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

class SleepingChildren {
 public:
  explicit SleepingChildren(long count) {
    // Each runs a program of its own, as other processes do: a forked copy
    // of this one would share its pages, and every write here would copy one.
    for (long i = 0; i < count; ++i) {
      if (const pid_t pid = spawn("/bin/sleep", "3600"); pid > 0) pids_.push_back(pid);
    }
  }
  ~SleepingChildren() {
    for (const pid_t pid : pids_) kill(pid, SIGKILL);
    for (const pid_t pid : pids_) waitpid(pid, nullptr, 0);
  }
  SleepingChildren(const SleepingChildren&) = delete;
  SleepingChildren& operator=(const SleepingChildren&) = delete;

 private:
  std::vector<pid_t> pids_;
};

// The stand-in design tool: a copy of sleep named Revit.exe, and a window of
// this benchmark that names that process as its own.
class RevitInFront {
 public:
  RevitInFront() {
    char folder_template[] = "/tmp/vemra-bench-XXXXXX";
    folder_ = mkdtemp(folder_template);
    const std::string copy = folder_ + "/Revit.exe";
    std::filesystem::copy_file("/bin/sleep", copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    pid_ = spawn(copy, "3600");

    c_ = xcb_connect(nullptr, nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    const xcb_window_t window = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window, screen->root, 100, 100, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    const auto pid = static_cast<std::uint32_t>(pid_);
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL,
                        32, 1, &pid);
    const std::string title = "Editor - [Casa.rvt - 3D]";
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_NAME"),
                        atom("UTF8_STRING"), 8, static_cast<std::uint32_t>(title.size()),
                        title.data());
    xcb_map_window(c_, window);
    xcb_flush(c_);
  }
  ~RevitInFront() {
    xcb_disconnect(c_);
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    std::filesystem::remove_all(folder_);
  }
  RevitInFront(const RevitInFront&) = delete;
  RevitInFront& operator=(const RevitInFront&) = delete;

  bool in_front() const {
    for (int i = 0; i < 200; ++i) {
      const auto front = vemra::os::foreground_app();
      if (front && front->exe_name == "revit.exe") return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  xcb_atom_t atom(const char* name) {
    const auto cookie = xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c_, cookie, nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
  }

  std::string folder_;
  pid_t pid_ = 0;
  xcb_connection_t* c_ = nullptr;
};

// The floor: every process's image link read once.
long bare_walk() {
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return 0;
  const int fd = dirfd(proc);
  long named = 0;
  char path[sizeof(dirent::d_name) + 8];
  char target[4096];
  while (const dirent* entry = readdir(proc)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    std::snprintf(path, sizeof path, "%s/exe", entry->d_name);
    if (readlinkat(fd, path, target, sizeof target) > 0) ++named;
  }
  closedir(proc);
  return named;
}

long process_count() {
  long count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const auto name = entry.path().filename().string();
    if (!name.empty() && std::all_of(name.begin(), name.end(), ::isdigit)) ++count;
  }
  return count;
}

// Median time of one call, from rounds of `per_round` calls taken in turn with
// the other measurements.
struct Measured {
  std::vector<double> per_call_ms;
  double median() {
    std::sort(per_call_ms.begin(), per_call_ms.end());
    return per_call_ms[per_call_ms.size() / 2];
  }
};

void time_round(Measured& measured, int per_round, const std::function<void()>& call) {
  const auto start = Clock::now();
  for (int i = 0; i < per_round; ++i) call();
  const std::chrono::duration<double, std::milli> spent = Clock::now() - start;
  measured.per_call_ms.push_back(spent.count() / per_round);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<long> extra = {0, 250, 1000, 2000};
  if (argc > 1) {
    extra.clear();
    for (int i = 1; i < argc; ++i) extra.push_back(std::atol(argv[i]));
  }
  constexpr int kRounds = 15;
  constexpr int kPerRound = 20;

  std::printf("%10s %12s %14s %16s %12s %12s\n", "processes", "bare walk", "nothing known",
              "document known", "ratio", "walks/pass");
  for (const long count : extra) {
    const SleepingChildren children(count);
    const RevitInFront revit;
    if (!revit.in_front()) {
      std::fputs("the stand-in Revit window never came to the front\n", stderr);
      return 1;
    }
    long walks = 0;
    auto environment = vemra::revit_watcher::system_watcher_environment(nullptr);
    const auto walk = environment.which_processes_run;
    environment.which_processes_run = [&](std::span<const std::string_view> names) {
      ++walks;
      return walk(names);
    };
    long sent = 0;
    environment.emit = [&](const std::string&, const vemra::desktop::Json&) -> vemra::Status {
      ++sent;
      return {};
    };
    vemra::revit_watcher::ActivityWatcher known(environment);
    known.run_pass();

    Measured floor, nothing, document;
    long nothing_walks = 0, document_walks = 0;
    for (int round = 0; round < kRounds; ++round) {
      time_round(floor, kPerRound, [] { (void)bare_walk(); });
      long before = walks;
      time_round(nothing, kPerRound, [&] {
        vemra::revit_watcher::ActivityWatcher fresh(environment);
        fresh.run_pass();
      });
      nothing_walks += walks - before;
      before = walks;
      time_round(document, kPerRound, [&] { known.run_pass(); });
      document_walks += walks - before;
    }
    if (known.last_doc_by_app().count("revit.exe") == 0) {
      std::fputs("the watcher lost Revit's document\n", stderr);
      return 1;
    }
    const double passes = kRounds * kPerRound;
    const double floor_ms = floor.median(), document_ms = document.median();
    std::printf("%10ld %9.3f ms %11.3f ms %13.3f ms %11.2fx %5.1f / %3.1f\n", process_count(),
                floor_ms, nothing.median(), document_ms, document_ms / floor_ms,
                static_cast<double>(nothing_walks) / passes,
                static_cast<double>(document_walks) / passes);
  }
  std::puts(
      "ratio: a pass with a document known to one bare walk; walks/pass: nothing known / "
      "document known");
  return 0;
}
