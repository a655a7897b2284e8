#pragma once

// Starting, waiting for and stopping the programs an integration test drives.

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/eventually.hpp"
#include "support/files.hpp"

namespace vemra::testing {

struct SpawnOptions {
  std::map<std::string, std::string> env;  // set on top of the test's own environment
  std::optional<std::string> stdin_text;   // written to the child's standard input, then closed
  std::optional<std::string> stdout_path;  // files that take the child's output
  std::optional<std::string> stderr_path;
};

// Starts argv[0] (looked up in PATH) and returns its pid; the child dies with the test.
inline pid_t spawn_process(const std::vector<std::string>& argv, const SpawnOptions& options = {}) {
  int input[2] = {-1, -1};
  if (options.stdin_text && pipe(input) != 0) throw std::runtime_error("pipe failed");
  const pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
    if (options.stdin_text) {
      dup2(input[0], 0);
      close(input[0]);
      close(input[1]);
    } else {
      int null_fd = open("/dev/null", O_RDONLY);
      dup2(null_fd, 0);
      close(null_fd);
    }
    auto redirect = [](const std::optional<std::string>& path, int fd) {
      int out = open(path ? path->c_str() : "/dev/null", O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, fd);
      close(out);
    };
    redirect(options.stdout_path, 1);
    redirect(options.stderr_path, 2);
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  if (options.stdin_text) {
    close(input[0]);
    ssize_t written = write(input[1], options.stdin_text->data(), options.stdin_text->size());
    (void)written;
    close(input[1]);
  }
  return pid;
}

// The exit code (128 + signal for a killed child), or nothing if it still runs after `timeout`.
inline std::optional<int> wait_for_exit(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    int status = 0;
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    }
    if (done < 0) return std::nullopt;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Ends a child of this test: SIGTERM, then SIGKILL if it does not end.
inline void stop_process(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  if (!wait_for_exit(pid, std::chrono::seconds(3))) {
    kill(pid, SIGKILL);
    (void)wait_for_exit(pid, std::chrono::seconds(3));
  }
}

// Runs a shell command and gives its standard output.
// A path as one word of a shell command (paths the tests make hold no quote).
inline std::string shell_quoted(const std::filesystem::path& path) {
  return "'" + path.string() + "'";
}

inline std::string run_command(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  std::array<char, 4096> buffer{};
  size_t n = 0;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), n);
  pclose(pipe);
  return output;
}

}  // namespace vemra::testing
