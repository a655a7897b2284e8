// Start-up and end of the real application, observed from outside the process.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/row_name.hpp"

namespace {

const std::string kProbe = std::string(VEMRA_BUILD_DIR) + "/bin/startup_probe";

struct Outcome {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs a program with the given environment changes and collects its output;
// a program still running after `seconds` is killed (exit code -1).
Outcome run(const std::vector<std::string>& args, bool with_display = true, int seconds = 40) {
  int out_pipe[2], err_pipe[2];
  EXPECT_EQ(pipe(out_pipe), 0);
  EXPECT_EQ(pipe(err_pipe), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    close(out_pipe[0]);
    close(err_pipe[0]);
    if (!with_display) unsetenv("DISPLAY");
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  Outcome outcome;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int open_fds = 2;
  while (open_fds > 0 && std::chrono::steady_clock::now() < deadline) {
    if (poll(fds, 2, 200) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_fds;
      } else {
        (i == 0 ? outcome.out : outcome.err).append(buffer, static_cast<std::size_t>(n));
      }
    }
  }
  int status = 0;
  if (open_fds > 0) kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  for (auto& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  if (open_fds == 0 && WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
  return outcome;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(Startup, PanelPageLoadsHiddenWithWebCrypto) {
  Outcome o = run({kProbe, "page"});
  ASSERT_EQ(o.exit_code, 0) << o.out << o.err;
  EXPECT_TRUE(contains(o.out, "\"secure\":true")) << o.out;
  EXPECT_TRUE(contains(o.out, "\"sealedBytes\":20")) << o.out;  // 4 bytes of text + 16 of tag
  EXPECT_TRUE(contains(o.out, "\"title\":\"Vemra Tandem\"")) << o.out;
  EXPECT_TRUE(contains(o.out, "\"lang\":\"pt-BR\"")) << o.out;
  EXPECT_TRUE(contains(o.out, "\"root\":true")) << o.out;
  EXPECT_TRUE(contains(o.out, "\"origin\":\"tandem://localhost/index.html\"")) << o.out;
  EXPECT_FALSE(contains(o.out, "\"body\":\"rgba(0, 0, 0, 0)\"")) << "the page ground is painted";
  EXPECT_TRUE(contains(o.out, "IsUnMapped")) << "the panel stays hidden: " << o.out;
}

struct StartCase {
  const char* name;
  std::vector<std::string> args;
  bool display;
  int exit_code;
  std::vector<std::string> stderr_parts;
};

class StartupOutcome : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartupOutcome, ExitCodesAndFailureReports) {
  const StartCase& c = GetParam();
  Outcome o = run(c.args, c.display);
  const std::string name = c.args[1] + (c.display ? "" : " without a display");
  EXPECT_EQ(o.exit_code, c.exit_code) << name << "\n" << o.err;
  if (c.stderr_parts.empty()) {
    EXPECT_EQ(o.err, "") << name;
  }
  for (const auto& part : c.stderr_parts)
    EXPECT_TRUE(contains(o.err, part)) << name << ": " << o.err;
}

const StartCase kStartCases[] = {
    {"exit 0", {kProbe, "exit", "0"}, true, 0, {}},
    {"exit 3", {kProbe, "exit", "3"}, true, 3, {}},
    {"failing setup",
     {kProbe, "failing-setup"},
     true,
     101,
     {"thread 'main' failed at src/desktop/desktop_app.cpp:",
      "\nFailed to setup app: error encountered during setup hook: no tray today\n"}},
    {"failing context",
     {kProbe, "failing-context"},
     true,
     101,
     {"thread 'context-builder' failed at src/lib/run.cpp:", "\nthe context could not be built\n",
      "\nthe application context failed during its creation\n"}},
    {"without a display",
     {kProbe, "exit", "0"},
     false,
     101,
     {"thread 'main' failed at src/lib/run.cpp:", "\nerror while running application: "}},
};

INSTANTIATE_TEST_SUITE_P(Startup, StartupOutcome, ::testing::ValuesIn(kStartCases),
                         vemra::testing::RowName{});

}  // namespace
