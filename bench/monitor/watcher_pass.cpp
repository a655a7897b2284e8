// The cost of one watcher pass with the system's own queries (idle time, two
// process walks, the foreground window) against the number of running
// processes; extra processes are sleeping children of the benchmark.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "os/processes.hpp"
#include "revit_watcher/activity_watcher.hpp"

namespace {

class SleepingChildren {
 public:
  explicit SleepingChildren(long count) {
    for (long i = 0; i < count; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        pause();
        _exit(0);
      }
      if (pid > 0) pids_.push_back(pid);
    }
  }
  ~SleepingChildren() {
    for (const pid_t pid : pids_) kill(pid, SIGKILL);
    for (const pid_t pid : pids_) waitpid(pid, nullptr, 0);
  }

 private:
  std::vector<pid_t> pids_;
};

void watcher_pass(benchmark::State& state) {
  const SleepingChildren children(state.range(0));
  auto environment = vemra::revit_watcher::system_watcher_environment(nullptr);
  environment.emit = [](const std::string&, const vemra::desktop::Json&) -> vemra::Status {
    return {};
  };
  vemra::revit_watcher::ActivityWatcher watcher(environment);
  for (auto _ : state) watcher.run_pass();
  state.counters["processes"] = static_cast<double>(vemra::os::running_process_names().size());
}

BENCHMARK(watcher_pass)->Arg(0)->Arg(250)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
