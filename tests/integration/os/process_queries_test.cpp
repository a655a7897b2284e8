// Several names asked of one walk of the real process list.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "os/processes.hpp"
#include "support/eventually.hpp"
#include "support/tool_window.hpp"

namespace vemra {
namespace {

TEST(ProcessQueries, OneWalkAnswersEveryNameInTheOrderAsked) {
  // Names of this run only: the walk sees every process of the machine.
  const std::string tag =
      std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000007);
  testing::ToolWindow tool("Asked" + tag + ".EXE", {"x"});
  ASSERT_TRUE(tool.started());
  const std::string running = "asked" + tag + ".exe";
  const std::string absent = "absent" + tag + ".exe";
  ASSERT_TRUE(testing::eventually([&] { return os::is_process_running(running); }));

  struct Case {
    const char* name;
    std::vector<std::string_view> names;
    std::vector<bool> expected;
  } const cases[] = {
      {"no names", {}, {}},
      {"one running, one not", {running, absent}, {true, false}},
      {"the absent one first", {absent, running}, {false, true}},
      {"a name asked twice", {running, absent, running}, {true, false, true}},
      {"a part of the name", {std::string_view(running).substr(1)}, {false}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(os::which_processes_run(c.names), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace vemra
