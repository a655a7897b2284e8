// Several names asked of one walk of the real process list.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "os/processes.hpp"
#include "support/eventually.hpp"
#include "support/row_name.hpp"
#include "support/tool_window.hpp"

namespace vemra {
namespace {

struct WalkCase {
  const char* name;
  std::vector<std::string_view> names;
  std::vector<bool> expected;
};

// The questions about a process that runs and one that does not.
std::vector<WalkCase> walk_cases(std::string_view running, std::string_view absent) {
  return {
      {"no names", {}, {}},
      {"one running, one not", {running, absent}, {true, false}},
      {"the absent one first", {absent, running}, {false, true}},
      {"a name asked twice", {running, absent, running}, {true, false, true}},
      {"a part of the name", {running.substr(1)}, {false}},
  };
}

class ProcessWalk : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ProcessWalk, OneWalkAnswersEveryNameInTheOrderAsked) {
  // Names of this run only: the walk sees every process of the machine.
  const std::string tag =
      std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000007);
  testing::ToolWindow tool("Asked" + tag + ".EXE", {"x"});
  ASSERT_TRUE(tool.started());
  const std::string running = "asked" + tag + ".exe";
  const std::string absent = "absent" + tag + ".exe";
  ASSERT_TRUE(testing::eventually([&] { return os::is_process_running(running); }));
  const WalkCase c = walk_cases(running, absent).at(GetParam());
  EXPECT_EQ(os::which_processes_run(c.names), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(ProcessQueries, ProcessWalk,
                         ::testing::Range<std::size_t>(0, walk_cases("x", "y").size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           return testing::test_name(walk_cases("x", "y")[info.param].name);
                         });

}  // namespace
}  // namespace vemra
