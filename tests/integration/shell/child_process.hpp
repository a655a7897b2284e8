#pragma once

// Starting, waiting for and stopping the programs an integration test drives.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vemra::testing {

struct SpawnOptions {
  std::map<std::string, std::string> env;  // set on top of the test's own environment
  std::optional<std::string> stdin_text;   // written to the child's standard input, then closed
  std::optional<std::string> stdout_path;  // files that take the child's output
  std::optional<std::string> stderr_path;
};

// Starts argv[0] (looked up in PATH) and returns its pid; the child dies with the test.
pid_t spawn_process(const std::vector<std::string>& argv, const SpawnOptions& options = {});

// The exit code (128 + signal for a killed child), or nothing if it still runs after `timeout`.
std::optional<int> wait_for_exit(pid_t pid, std::chrono::milliseconds timeout);

// Ends a child of this test: SIGTERM, then SIGKILL if it does not end.
void stop_process(pid_t pid);

// Runs a shell command and gives its standard output.
std::string run_command(const std::string& command);

// Polls `condition` until it holds or `timeout` passes.
bool eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = std::chrono::seconds(10));

std::string read_file(const std::string& path);

// A fresh folder under the system's temporary folder, removed by its owner.
std::string make_temp_dir(const std::string& prefix);

}  // namespace vemra::testing
