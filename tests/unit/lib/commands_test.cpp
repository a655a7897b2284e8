#include "lib/commands.hpp"

#include <gtest/gtest.h>

#include "support/fake_credentials.hpp"
#include "support/fake_desktop.hpp"
#include "support/row_name.hpp"

namespace vemra::shell {
namespace {

using desktop::Json;
using testing::CallLog;
using testing::CapturedCall;
using testing::FakeApp;
using testing::FakeCredentialBackend;

struct Fixture {
  std::shared_ptr<FakeApp> app = std::make_shared<FakeApp>();
  std::shared_ptr<FakeCredentialBackend> credentials = std::make_shared<FakeCredentialBackend>();
  CapturedCall answer;

  bool call(const std::string& command, Json args = Json::object()) {
    answer = {};
    auto call = answer.make(command, std::move(args), app);
    return dispatch_command_with(call, credentials);
  }

  std::shared_ptr<testing::FakeTrayIcon> add_tray() {
    desktop::TrayIconSpec spec;
    spec.id = "main";
    spec.image = testing::image_named("icons/tray/normal.png");
    spec.tooltip = "Vemra Tandem";
    (void)app->create_tray_icon(spec);
    app->log->clear();
    return app->tray("main");
  }
};

std::string invalid(const std::string& command, const std::string& key) {
  return "invalid args `" + key + "` for command `" + command + "`";
}

struct OtherNameCase {
  const char* name;
  const char* command;
};

class DispatchOtherName : public ::testing::TestWithParam<OtherNameCase> {};

TEST_P(DispatchOtherName, IsLeftUnansweredToTheShell) {
  const char* name = GetParam().command;
  Fixture f;
  EXPECT_FALSE(f.call(name)) << name;
  EXPECT_FALSE(f.answer.answered) << name;
}

INSTANTIATE_TEST_SUITE_P(DispatchCommand, DispatchOtherName,
                         ::testing::Values(OtherNameCase{"capital letter", "Show_panel"},
                                           OtherNameCase{"space after", "show_panel "},
                                           OtherNameCase{"space before", " keychain_get"},
                                           OtherNameCase{"upper case", "SET_TRAY_ICON"},
                                           OtherNameCase{"a prefix", "keychain"},
                                           OtherNameCase{"quit", "quit"},
                                           OtherNameCase{"empty", ""}),
                         vemra::testing::RowName{});

struct IllArgumentCase {
  const char* name;
  const char* command;
  Json args;
  const char* key;
};

class DispatchIllArgument : public ::testing::TestWithParam<IllArgumentCase> {};

TEST_P(DispatchIllArgument, IsRejectedNamingKeyAndCommand) {
  const IllArgumentCase& c = GetParam();
  Fixture f;
  auto tray = f.add_tray();
  EXPECT_TRUE(f.call(c.command, c.args)) << c.command;
  EXPECT_TRUE(f.answer.answered);
  EXPECT_FALSE(f.answer.ok) << c.command;
  ASSERT_TRUE(f.answer.value.is_string());
  EXPECT_EQ(f.answer.value.get<std::string>().rfind(invalid(c.command, c.key), 0), 0u)
      << f.answer.value;
  EXPECT_EQ(f.credentials->calls, 0) << c.command;
  EXPECT_EQ(testing::name_of(tray->image), "icons/tray/normal.png");
  EXPECT_EQ(tray->tooltip, "Vemra Tandem");
}

const IllArgumentCase kIllArgumentCases[] = {
    {"get without a key", "keychain_get", Json::object(), "key"},
    {"get with a number for key", "keychain_get", {{"key", 7}}, "key"},
    {"set without a value", "keychain_set", {{"key", "k"}}, "value"},
    {"set without both", "keychain_set", Json::object(), "key"},  // the first one missing is named
    {"get with an array", "keychain_get", Json::array(), "key"},
    {"set without a key", "keychain_set", {{"value", "v"}}, "key"},
    {"set with a null key", "keychain_set", {{"key", nullptr}, {"value", "v"}}, "key"},
    {"delete with a boolean key", "keychain_delete", {{"key", true}}, "key"},
    {"icon without a state", "set_tray_icon", Json::object(), "state"},
    {"icon with a number for state", "set_tray_icon", {{"state", 3}}, "state"},
    {"tooltip with a number", "set_tray_tooltip", {{"text", 12}}, "text"},
    {"tooltip with an array", "set_tray_tooltip", {{"text", Json::array()}}, "text"},
};

INSTANTIATE_TEST_SUITE_P(DispatchCommand, DispatchIllArgument,
                         ::testing::ValuesIn(kIllArgumentCases), vemra::testing::RowName{});

class ShowPanelFrom : public ::testing::TestWithParam<bool> {};

TEST_P(ShowPanelFrom, ShowsAndFocusesWhereItStandsAndAnswersNull) {
  Fixture f;
  auto panel = f.app->add_window("panel");
  panel->visible = GetParam();
  EXPECT_TRUE(f.call("show_panel", {{"extra", 1}}));
  EXPECT_TRUE(f.answer.ok);
  EXPECT_EQ(f.answer.value, Json(nullptr));
  EXPECT_EQ(*f.app->log, (CallLog{"panel.show", "panel.focus"}));
}

INSTANTIATE_TEST_SUITE_P(ShowPanel, ShowPanelFrom, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "visible" : "hidden");
                         });

TEST(ShowPanel, AnswersTheFirstErrorAndFocusesOnlyAfterAShow) {
  Fixture f;
  auto panel = f.app->add_window("panel");
  panel->fail_show = "cannot show";
  f.call("show_panel");
  EXPECT_FALSE(f.answer.ok);
  EXPECT_EQ(f.answer.value, Json("cannot show"));
  EXPECT_EQ(*f.app->log, (CallLog{"panel.show"}));

  panel->fail_show.reset();
  panel->fail_focus = "cannot focus";
  f.app->log->clear();
  f.call("show_panel");
  EXPECT_EQ(f.answer.value, Json("cannot focus"));
  EXPECT_EQ(*f.app->log, (CallLog{"panel.show", "panel.focus"}));
}

TEST(ShowPanel, WithoutAPanelAnswersNull) {
  Fixture f;
  f.call("show_panel");
  EXPECT_TRUE(f.answer.ok);
  EXPECT_EQ(f.answer.value, Json(nullptr));
}

TEST(SetTrayIcon, ChangesTheImageToTheStatesOwn) {
  Fixture f;
  auto tray = f.add_tray();
  f.call("set_tray_icon", {{"state", "timer-active"}});
  EXPECT_TRUE(f.answer.ok);
  EXPECT_EQ(f.answer.value, Json(nullptr));
  EXPECT_EQ(testing::name_of(tray->image), "icons/tray/timer-active.png");
}

TEST(SetTrayIcon, RefusesAnUnknownStateBeforeLookingForTheTray) {
  Fixture f;
  auto tray = f.add_tray();
  f.call("set_tray_icon", {{"state", "Timer-Active"}});
  EXPECT_FALSE(f.answer.ok);
  EXPECT_EQ(f.answer.value, Json("estado de bandeja desconhecido: Timer-Active"));
  EXPECT_TRUE(f.app->log->empty());
  EXPECT_EQ(testing::name_of(tray->image), "icons/tray/normal.png");
}

TEST(SetTrayIcon, WithoutATrayStillChecksTheStateAndTheImage) {
  Fixture f;
  f.call("set_tray_icon", {{"state", "offline"}});
  EXPECT_TRUE(f.answer.ok);
  EXPECT_EQ(f.answer.value, Json(nullptr));

  f.app->image_files.clear();
  f.call("set_tray_icon", {{"state", "offline"}});
  EXPECT_FALSE(f.answer.ok);
  EXPECT_EQ(f.answer.value.get<std::string>().rfind("Failed to open file", 0), 0u);
  f.call("set_tray_icon", {{"state", "paused"}});
  EXPECT_EQ(f.answer.value, Json("estado de bandeja desconhecido: paused"));
}

TEST(SetTrayIcon, AnswersTheTraysError) {
  Fixture f;
  f.add_tray()->fail_set_image = "tray gone";
  f.call("set_tray_icon", {{"state", "normal"}});
  EXPECT_FALSE(f.answer.ok);
  EXPECT_EQ(f.answer.value, Json("tray gone"));
}

struct TooltipCase {
  const char* name;
  Json args;
  std::string tooltip;
};

class SetTrayTooltipTo : public ::testing::TestWithParam<TooltipCase> {};

TEST_P(SetTrayTooltipTo, TheTextOrTheProductName) {
  const TooltipCase& c = GetParam();
  Fixture f;
  auto tray = f.add_tray();
  tray->tooltip = "something else";
  f.call("set_tray_tooltip", c.args);
  EXPECT_TRUE(f.answer.ok) << c.name;
  EXPECT_EQ(f.answer.value, Json(nullptr)) << c.name;
  EXPECT_EQ(tray->tooltip, c.tooltip) << c.name;
}

const TooltipCase kTooltipCases[] = {
    {"a text", {{"text", "Projeto Casa Azul — 00:12"}}, "Projeto Casa Azul — 00:12"},
    {"null", {{"text", nullptr}}, "Vemra Tandem"},
    {"absent", Json::object(), "Vemra Tandem"},
    {"empty", {{"text", ""}}, ""},
};

INSTANTIATE_TEST_SUITE_P(SetTrayTooltip, SetTrayTooltipTo, ::testing::ValuesIn(kTooltipCases),
                         vemra::testing::RowName{});

TEST(SetTrayTooltip, WithoutATrayAnswersNullAndWithAFailingOneItsError) {
  Fixture f;
  f.call("set_tray_tooltip", {{"text", "x"}});
  EXPECT_TRUE(f.answer.ok);
  f.add_tray()->fail_set_tooltip = "tooltip failed";
  f.call("set_tray_tooltip", {{"text", "x"}});
  EXPECT_FALSE(f.answer.ok);
  EXPECT_EQ(f.answer.value, Json("tooltip failed"));
}

TEST(Keychain, CommandsAnswerAsTheTableSays) {
  Fixture f;
  f.call("keychain_get", {{"key", "session-encryption-key"}});
  EXPECT_TRUE(f.answer.ok);
  EXPECT_EQ(f.answer.value, Json(nullptr));

  f.call("keychain_set", {{"key", "session-encryption-key"}, {"value", "c2VjcmV0"}});
  EXPECT_TRUE(f.answer.ok);
  EXPECT_EQ(f.answer.value, Json(nullptr));

  f.call("keychain_get", {{"key", "session-encryption-key"}, {"extra", "ignored"}});
  EXPECT_EQ(f.answer.value, Json("c2VjcmV0"));

  f.call("keychain_delete", {{"key", "session-encryption-key"}});
  EXPECT_EQ(f.answer.value, Json(nullptr));
  f.call("keychain_delete", {{"key", "session-encryption-key"}});
  EXPECT_TRUE(f.answer.ok);
  EXPECT_EQ(f.answer.value, Json(nullptr));
}

TEST(Keychain, SetRejectsWithTheStoresTextAndGetAnswersNull) {
  Fixture f;
  f.credentials->failure =
      os::CredentialError{os::CredentialErrorKind::no_access, "The store is unavailable"};
  f.call("keychain_set", {{"key", "k"}, {"value", "v"}});
  EXPECT_FALSE(f.answer.ok);
  EXPECT_EQ(f.answer.value, Json("The store is unavailable"));
  f.call("keychain_get", {{"key", "k"}});
  EXPECT_TRUE(f.answer.ok);
  EXPECT_EQ(f.answer.value, Json(nullptr));
  f.call("keychain_delete", {{"key", "k"}});
  EXPECT_FALSE(f.answer.ok);
}

}  // namespace
}  // namespace vemra::shell
