#include <gtest/gtest.h>

#include "os/autostart.hpp"
#include "support/files.hpp"
#include "support/row_name.hpp"

namespace vemra::os {
namespace {

struct ExecCase {
  const char* name;
  const char* executable;
  const char* exec_line;
};

class AutostartExec : public ::testing::TestWithParam<ExecCase> {};

TEST_P(AutostartExec, StartsTheExecutableWithoutArguments) {
  const ExecCase& c = GetParam();
  testing::TempFolder dir;
  setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
  const auto entry = dir.path() / "autostart" / "vemra-tandem.desktop";
  ASSERT_TRUE(enable_start_at_login("Vemra Tandem", c.executable));
  std::string text = testing::read_text(entry);
  EXPECT_NE(text.find(c.exec_line), std::string::npos) << text;
  EXPECT_NE(text.find("Name=Vemra Tandem\n"), std::string::npos);
  EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
  EXPECT_TRUE(start_at_login_enabled("Vemra Tandem").value());
  ASSERT_TRUE(disable_start_at_login("Vemra Tandem"));
  EXPECT_FALSE(std::filesystem::exists(entry));
  EXPECT_FALSE(start_at_login_enabled("Vemra Tandem").value());
  EXPECT_TRUE(disable_start_at_login("Vemra Tandem"));  // already gone
  unsetenv("XDG_CONFIG_HOME");
}

INSTANTIATE_TEST_SUITE_P(
    AutostartEntry, AutostartExec,
    ::testing::Values(ExecCase{"plain path", "/opt/vemra/bin/vemra-tandem",
                               "Exec=\"/opt/vemra/bin/vemra-tandem\"\n"},
                      ExecCase{"path with characters to escape", "/home/a b/100%/$x\"y\\z",
                               "Exec=\"/home/a b/100%%/\\\\$x\\\\\"y\\\\\\\\z\"\n"}),
    vemra::testing::RowName{});

}  // namespace
}  // namespace vemra::os
