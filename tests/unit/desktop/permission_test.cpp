#include <gtest/gtest.h>

#include <map>

#include "context/app_context.hpp"
#include "desktop/command_router.hpp"
#include "desktop/permission.hpp"
#include "support/row_name.hpp"

namespace vemra::desktop {
namespace {

const std::vector<context::Capability>& panel() {
  static const std::vector<context::Capability> caps{context::panel_capability()};
  return caps;
}

TEST(PanelCapability, GrantsTheResolvedCommandsByService) {
  const context::Capability cap = context::panel_capability();
  std::map<std::string, int> by_service;
  for (const auto& name : cap.allowed_commands) {
    std::string service, command;
    ASSERT_TRUE(split_service_command(name, service, command)) << name;
    ++by_service[service];
  }
  const std::map<std::string, int> expected{
      {"app", 8},           {"event", 4},  {"image", 5},   {"menu", 22},   {"path", 8},
      {"resources", 1},     {"tray", 12},  {"webview", 4}, {"window", 29}, {"autostart", 3},
      {"notification", 16}, {"opener", 2}, {"process", 2}, {"store", 14},  {"updater", 4}};
  EXPECT_EQ(by_service, expected);
  EXPECT_EQ(cap.allowed_commands.size(), 134u);
  EXPECT_EQ(cap.windows, std::vector<std::string>{"panel"});
  EXPECT_TRUE(cap.local_only);
  EXPECT_TRUE(cap.denied_commands.empty());
}

struct CheckCase {
  const char* name;
  const char* command;
  const char* window;
  bool local;
  bool allowed;
};

class PermissionCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(PermissionCheck, FollowsTableWindowAndContext) {
  const CheckCase& c = GetParam();
  EXPECT_EQ(command_allowed(panel(), c.command, Caller{c.window, c.local}), c.allowed);
}

INSTANTIATE_TEST_SUITE_P(
    Bridge, PermissionCheck,
    ::testing::Values(
        CheckCase{"granted command", "plugin:store|load", "panel", true, true},
        CheckCase{"dragging", "plugin:window|start_dragging", "panel", true, true},
        CheckCase{"maximize toggle", "plugin:window|internal_toggle_maximize", "panel", true, true},
        CheckCase{"update install", "plugin:updater|download_and_install", "panel", true, true},
        CheckCase{"position not granted", "plugin:window|set_position", "panel", true, false},
        CheckCase{"show not granted", "plugin:window|show", "panel", true, false},
        CheckCase{"path opening not granted", "plugin:opener|open_path", "panel", true, false},
        CheckCase{"other window", "plugin:store|load", "panel2", true, false},
        CheckCase{"window in another case", "plugin:store|load", "Panel", true, false},
        CheckCase{"foreign page", "plugin:store|load", "panel", false, false},
        CheckCase{"trailing space", "plugin:store|load ", "panel", true, false},
        CheckCase{"no plugin prefix", "store|load", "panel", true, false}),
    vemra::testing::RowName{});

struct ScopeCase {
  const char* name;
  const char* url;
  bool allowed;
};

class OpenerScope : public ::testing::TestWithParam<ScopeCase> {};

TEST_P(OpenerScope, AllowsWebMailAndPhoneAddressesOnly) {
  EXPECT_EQ(opener_url_allowed(panel(), GetParam().url), GetParam().allowed) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    Bridge, OpenerScope,
    ::testing::Values(
        ScopeCase{"HttpsWithPathAndQuery", "https://vemra.test/a?b=c", true},
        ScopeCase{"HttpWithHostOnly", "http://x", true}, ScopeCase{"Mail", "mailto:a@b.test", true},
        ScopeCase{"Phone", "tel:+55119999", true},
        ScopeCase{"SchemeInUpperCase", "HTTPS://vemra.test/", true},
        ScopeCase{"SchemeInMixedCase", "MailTo:a@b.test", true},
        ScopeCase{"UserAndPortAroundHost", "https://u:p@vemra.test:8443/x", true},
        ScopeCase{"BracketedAddressHost", "http://[::1]:80/", true},
        ScopeCase{"HttpsWithoutHost", "https://", false},
        ScopeCase{"HttpWithoutSlashes", "http:vemra.test", false},
        ScopeCase{"HostEmptyBeforePath", "https:///etc/passwd", false},
        ScopeCase{"HostEmptyAfterUser", "https://user@/x", false},
        ScopeCase{"HostEmptyBeforePort", "https://:443/x", false},
        ScopeCase{"SpaceInside", "https://vemra.test/a b", false},
        ScopeCase{"LeadingSpace", " https://x", false},
        ScopeCase{"TrailingNewline", "https://x\n", false},
        ScopeCase{"TabInScheme", "ht\ttps://x", false},
        ScopeCase{"Delete", "https://x/\x7f", false},
        ScopeCase{"NextLineControl", "https://x/\xc2\x85", false},
        ScopeCase{"FileAddress", "file:///etc/passwd", false},
        ScopeCase{"ScriptAddress", "javascript:alert(1)", false},
        ScopeCase{"ScriptInUpperCase", "JAVASCRIPT:alert(1)", false},
        ScopeCase{"OwnScheme", "tandem://localhost/index.html", false},
        ScopeCase{"NoScheme", "vemra.test", false}, ScopeCase{"EmptyScheme", ":x", false},
        ScopeCase{"SchemeStartingWithDigit", "1https://x", false}, ScopeCase{"Empty", "", false}),
    [](const ::testing::TestParamInfo<ScopeCase>& info) { return info.param.name; });

TEST(OpenerSafeUrl, LowersTheSchemeOnlyAndKeepsTheRest) {
  EXPECT_EQ(opener_safe_url("HTTPS://Vemra.Test/Caminho?Q=A"), "https://Vemra.Test/Caminho?Q=A");
  EXPECT_EQ(opener_safe_url("https://x\r"), std::nullopt);
}

TEST(GlobMatch, StarTakesAnyRunIncludingNone) {
  EXPECT_TRUE(glob_match("a*b*c", "abc"));
  EXPECT_TRUE(glob_match("a*b*c", "axxbyyc"));
  EXPECT_FALSE(glob_match("a*b*c", "axxbyy"));
  EXPECT_TRUE(glob_match("*", ""));
  EXPECT_FALSE(glob_match("", "a"));
}

TEST(RefusalTexts, NameTheCommandAsInvoked) {
  EXPECT_EQ(command_not_allowed_text("plugin:window|hide"),
            "Command plugin:window|hide not allowed by ACL");
}

}  // namespace
}  // namespace vemra::desktop
