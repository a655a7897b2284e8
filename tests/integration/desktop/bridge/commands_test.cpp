// Commands from the real page: routing, the permission check and the refusals.
#include <gtest/gtest.h>

#include "integration/desktop/bridge/harness.hpp"
#include "support/row_name.hpp"

namespace bridge_test {
namespace {

struct CommandCase {
  const char* name;
  const char* command;
  Json args;
  const char* window;
  bool ok;
  Json expected;  // the value, or the rejection text
};

class PageCommands : public ::testing::TestWithParam<CommandCase> {};

TEST_P(PageCommands, AnswerAsExpected) {
  const CommandCase& c = GetParam();
  Json answer = Shell::get().invoke(c.command, c.args, c.window);
  ASSERT_EQ(answer["ok"], c.ok) << answer.dump();
  EXPECT_EQ(c.ok ? answer["value"] : answer["error"], c.expected) << answer.dump();
}

INSTANTIATE_TEST_SUITE_P(
    Bridge, PageCommands,
    ::testing::Values(
        CommandCase{"app_name", "plugin:app|name", Json::object(), "panel", true, "Vemra Tandem"},
        CommandCase{"app_version", "plugin:app|version", Json::object(), "panel", true, "0.4.2"},
        CommandCase{"app_identifier", "plugin:app|identifier", Json::object(), "panel", true,
                    "com.vemra.tandem"},
        CommandCase{"window_title_query", "plugin:window|title", Json::object(), "panel", true,
                    "Vemra Tandem"},
        CommandCase{"program_command_needs_no_grant", "test_echo", Json{{"a", 1}}, "panel", true,
                    Json{{"a", 1}}},
        CommandCase{"unknown_program_command", "no_such_command", Json::object(), "panel", false,
                    "command no_such_command not found"},
        CommandCase{"window_set_position_not_granted", "plugin:window|set_position",
                    Json{{"value", {{"Physical", {{"x", 0}, {"y", 0}}}}}}, "panel", false,
                    "Command plugin:window|set_position not allowed by ACL"},
        CommandCase{"window_hide_not_granted", "plugin:window|hide", Json::object(), "panel", false,
                    "Command plugin:window|hide not allowed by ACL"},
        CommandCase{"opener_open_path_not_granted", "plugin:opener|open_path",
                    Json{{"path", "/etc/passwd"}}, "panel", false,
                    "Command plugin:opener|open_path not allowed by ACL"},
        CommandCase{"other_window_gets_no_service", "plugin:app|name", Json::object(), "other",
                    false, "Command plugin:app|name not allowed by ACL"},
        CommandCase{"other_window_cannot_exit", "plugin:process|exit", Json{{"code", 3}}, "other",
                    false, "Command plugin:process|exit not allowed by ACL"},
        CommandCase{"granted_but_unsupported", "plugin:menu|new", Json::object(), "panel", false,
                    "plugin:menu|new is not supported by this shell"},
        CommandCase{"updater_download_alone_unsupported", "plugin:updater|download", Json::object(),
                    "panel", false, "plugin:updater|download is not supported by this shell"},
        CommandCase{"open_file_address_refused", "plugin:opener|open_url",
                    Json{{"url", "file:///etc/passwd"}}, "panel", false,
                    "Not allowed to open url file:///etc/passwd"}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

class RefusedWindowCommand : public ::testing::TestWithParam<const char*> {};

std::string command_name(const ::testing::TestParamInfo<const char*>& info) {
  return vemra::testing::test_name(info.param);
}

TEST_P(RefusedWindowCommand, LeavesThePanelShownInPlace) {
  Shell& shell = Shell::get();
  const char* command = GetParam();
  pump(std::chrono::milliseconds(100));
  int x0 = 0, y0 = 0;
  gtk_window_get_position(shell.window(), &x0, &y0);
  Json answer = shell.invoke(command, Json{{"value", {{"Physical", {{"x", 0}, {"y", 0}}}}}});
  EXPECT_EQ(answer["error"], std::string("Command ") + command + " not allowed by ACL");
  pump(std::chrono::milliseconds(200));
  int x1 = 0, y1 = 0;
  gtk_window_get_position(shell.window(), &x1, &y1);
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(shell.window())));
  EXPECT_EQ(x0, x1);
  EXPECT_EQ(y0, y1);
}

INSTANTIATE_TEST_SUITE_P(PageCommandsRefused, RefusedWindowCommand,
                         ::testing::Values("plugin:window|hide", "plugin:window|set_position",
                                           "plugin:window|close"),
                         command_name);

class CommandFromElsewhere : public ::testing::TestWithParam<const char*> {};

TEST_P(CommandFromElsewhere, IsRefused) {
  Shell& shell = Shell::get();
  const char* command = GetParam();
  webkit_web_view_load_html(shell.view(), "<!doctype html><p>elsewhere</p>", nullptr);
  shell.wait_for_bridge("panel");
  ASSERT_STRNE(webkit_web_view_get_uri(shell.view()), "tandem://localhost/index.html");
  Json answer = shell.invoke(command, Json{{"path", "elsewhere.dat"}});
  EXPECT_EQ(answer["error"], std::string("Command ") + command + " not allowed by ACL")
      << answer.dump();
  shell.reload();
}

INSTANTIATE_TEST_SUITE_P(PageFromElsewhere, CommandFromElsewhere,
                         ::testing::Values("plugin:app|name", "plugin:store|load", "test_echo"),
                         command_name);

TEST(PanelNavigation, StaysOnTheShellsOwnPages) {
  Shell& shell = Shell::get();
  const std::string foreign = foreign_origin();
  shell.run("window.location.href = '" + foreign + "/elsewhere'; return null;");
  pump(std::chrono::milliseconds(500));
  EXPECT_STREQ(webkit_web_view_get_uri(shell.view()), "tandem://localhost/index.html");
  EXPECT_EQ(shell.run("return typeof bridge;")["value"], "object");

  // Nor does a frame of the page load another address, while one of the
  // shell's own pages does.
  ASSERT_TRUE(shell.run("for (const [id, src] of [['foreign', '" + foreign +
                        "/framed'],"
                        "    ['own', 'tandem://localhost/index.html']]) {"
                        "  const f = document.createElement('iframe'); f.id = id; f.src = src;"
                        "  document.body.appendChild(f); } return null;")["ok"]);
  pump(std::chrono::milliseconds(700));
  Json frames = shell.run(
      "const w = (id) => document.getElementById(id).contentWindow;"
      "return {foreign: !w('foreign') || w('foreign').location.href === 'about:blank',"
      "        own: w('own').location.href};");
  EXPECT_EQ(frames["value"],
            Json::parse(R"({"foreign":true,"own":"tandem://localhost/index.html"})"))
      << frames.dump();
  shell.reload();
}

}  // namespace
}  // namespace bridge_test
