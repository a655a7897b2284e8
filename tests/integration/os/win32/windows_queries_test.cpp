#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "os/foreground_window.hpp"
#include "os/input_idle.hpp"
#include "os/processes.hpp"
#include "support/eventually.hpp"
#include "support/row_name.hpp"
#include "support/tool_window.hpp"

#include <windows.h>

namespace vemra::os {
namespace {

using namespace std::chrono_literals;

using testing::ToolWindow;

bool eventually(const std::function<bool()>& condition) {
  return testing::eventually(condition, 15s, 100ms) || condition();
}

TEST(WindowsQueries, StructureSizesAreThoseOfTheApi) {
  LASTINPUTINFO info{};
  EXPECT_EQ(sizeof info, 8u);
}

struct ForegroundCase {
  const char* name;
  std::string file_name;
  std::vector<std::string> arguments;
  ForegroundApp expected;
};

class ForegroundTool : public ::testing::TestWithParam<ForegroundCase> {};

TEST_P(ForegroundTool, GivesItsLowerCaseImageNameAndItsTitle) {
  const ForegroundCase& c = GetParam();
  ToolWindow tool(c.file_name, c.arguments);
  ASSERT_TRUE(tool.started()) << c.name;
  EXPECT_TRUE(eventually([&] { return foreground_app() == c.expected; }))
      << c.name << ": "
      << (foreground_app() ? foreground_app()->exe_name + " / " + foreground_app()->window_title
                           : std::string("nothing"));
}

const ForegroundCase kForegroundCases[] = {
    {"a revit-like title",
     "Revit.exe",
     {"Editor 2024 - [Casa Nova.rvt - Planta 1]"},
     {"revit.exe", "Editor 2024 - [Casa Nova.rvt - Planta 1]"}},
    {"accents and upper case",
     "SKETCHUP.EXE",
     {"Início - Edição.skp"},
     {"sketchup.exe", "Início - Edição.skp"}},
    {"an unpaired surrogate",
     "revit.exe",
     {"Casa", "--lone-surrogate"},
     {"revit.exe", "Casa\uFFFD.rvt"}},
};

INSTANTIATE_TEST_SUITE_P(WindowsQueries, ForegroundTool, ::testing::ValuesIn(kForegroundCases),
                         vemra::testing::RowName{});

TEST(WindowsQueries, ProcessesAreFoundByTheirWholeFileNameInAnyCase) {
  EXPECT_FALSE(is_process_running("revit.exe"));
  {
    ToolWindow tool("REVIT.EXE", {"Casa.rvt"});
    ASSERT_TRUE(tool.started());
    EXPECT_TRUE(is_process_running("revit.exe"));
    EXPECT_FALSE(is_process_running("revit"));
    EXPECT_FALSE(is_process_running("evit.exe"));
    tool.stop();
    EXPECT_FALSE(is_process_running("revit.exe"));
  }
  ToolWindow backup("revit.exe.bak", {"x"});
  ToolWindow prefixed("myrevit.exe", {"x"});
  ASSERT_TRUE(backup.started() && prefixed.started());
  EXPECT_FALSE(is_process_running("revit.exe"));
  EXPECT_TRUE(is_process_running("myrevit.exe"));
}

TEST(WindowsQueries, IdleTimeIsReadFromTheLastInput) {
  const auto first = milliseconds_since_last_input();
  ASSERT_TRUE(first.has_value());
  std::this_thread::sleep_for(300ms);
  const auto second = milliseconds_since_last_input();
  ASSERT_TRUE(second.has_value());
  EXPECT_GE(*second, *first);
}

}  // namespace
}  // namespace vemra::os
