// The desktop queries' one X connection per thread: kept between queries,
// replaced after the display failed, and following $DISPLAY.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "os/foreground_window.hpp"
#include "os/input_idle.hpp"
#include "support/eventually.hpp"
#include "support/files.hpp"
#include "support/linux/child_process.hpp"
#include "support/tool_window.hpp"

namespace vemra {
namespace {

using namespace std::chrono_literals;

std::size_t open_descriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

// A bare X server of its own (no window manager, so no active window). It
// does not reset when its last client leaves: every X server that starts on
// the machine removes the socket files of the displays it tries before its
// own, a server remakes its sockets when it resets, and a client connecting
// meanwhile fails or waits for ever.
class PrivateDisplay {
 public:
  PrivateDisplay() {
    const auto number_file = folder_.path() / "display";
    pid_ = testing::spawn_process(
        {"sh", "-c",
         "exec Xvfb -displayfd 3 -nolisten tcp -noreset 3>'" + number_file.string() + "'"});
    testing::eventually([&] { return !testing::read_text(number_file).empty(); });
    const std::string number = testing::read_text(number_file);
    name_ = ":" + number.substr(0, number.find_first_of("\r\n"));
  }
  ~PrivateDisplay() { stop(); }
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  void stop() {
    testing::stop_process(pid_);
    pid_ = 0;
  }
  // The same display again, after stop.
  void restart() { pid_ = testing::spawn_process({"Xvfb", name_, "-nolisten", "tcp", "-noreset"}); }
  const std::string& name() const { return name_; }

 private:
  testing::TempFolder folder_;
  pid_t pid_ = 0;
  std::string name_;
};

class Display {
 public:
  explicit Display(const std::string& name) : saved_(current()) { use(name); }
  ~Display() { use(saved_); }
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;
  static void use(const std::string& name) { setenv("DISPLAY", name.c_str(), 1); }
  static std::string current() {
    const char* name = std::getenv("DISPLAY");
    return name ? name : "";
  }

 private:
  std::string saved_;
};

TEST(XConnection, AThreadKeepsOneConnectionForAllItsQueriesAndClosesItWhenItEnds) {
  const std::size_t before = open_descriptors();
  std::size_t after_first = 0, after_many = 0;
  std::thread queries([&] {
    (void)os::foreground_app();
    (void)os::milliseconds_since_last_input();
    after_first = open_descriptors();
    for (int i = 0; i < 20; ++i) {
      (void)os::foreground_app();
      (void)os::milliseconds_since_last_input();
    }
    after_many = open_descriptors();
  });
  queries.join();
  EXPECT_EQ(after_first, before + 1);
  EXPECT_EQ(after_many, after_first);
  EXPECT_EQ(open_descriptors(), before);
}

TEST(XConnection, FollowsDisplayAndReconnectsAfterTheServerWentAway) {
  const std::string desktop = Display::current();
  testing::ToolWindow tool("Revit.exe", {"Casa.rvt - Editor"});
  ASSERT_TRUE(testing::eventually([] { return os::foreground_app().has_value(); }, 15s));

  PrivateDisplay bare;
  Display in_use(bare.name());
  EXPECT_TRUE(os::milliseconds_since_last_input().has_value()) << "the bare display answers";
  EXPECT_FALSE(os::foreground_app().has_value()) << "the bare display has no active window";

  Display::use(desktop);
  const auto front = os::foreground_app();
  EXPECT_TRUE(front && front->exe_name == "revit.exe") << "back on the desktop";

  Display::use(bare.name());
  ASSERT_TRUE(os::milliseconds_since_last_input().has_value());
  bare.stop();
  EXPECT_FALSE(os::milliseconds_since_last_input().has_value()) << "the server is gone";
  bare.restart();
  EXPECT_TRUE(testing::eventually([] { return os::milliseconds_since_last_input().has_value(); }))
      << "a new server on the same display";
}

}  // namespace
}  // namespace vemra
