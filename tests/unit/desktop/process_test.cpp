#include <gtest/gtest.h>

#include "desktop/services/services.hpp"
#include "support/fake_desktop.hpp"
#include "support/row_name.hpp"

namespace vemra::desktop::services {
namespace {

using testing::CallLog;
using testing::FakeApp;

struct ExitCase {
  const char* name;
  Json args;
  bool ok;
  std::optional<int> code;
};

class ProcessExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ProcessExit, AnswersThenEndsWithTheGivenCode) {
  const ExitCase& c = GetParam();
  auto app = std::make_shared<FakeApp>();
  auto service = make_process_service();
  std::optional<bool> answered;
  CommandCall call("plugin:process|exit", c.args, app, "panel",
                   [&](bool ok, const Json&) { answered = ok; });
  EXPECT_TRUE(service->handle("exit", call));
  EXPECT_EQ(answered, c.ok) << c.args.dump();
  EXPECT_EQ(app->exit_code, c.code) << c.args.dump();
}

INSTANTIATE_TEST_SUITE_P(ProcessService, ProcessExit,
                         ::testing::Values(ExitCase{"no code", Json::object(), true, 0},
                                           ExitCase{"a code", Json{{"code", 3}}, true, 3},
                                           ExitCase{"a code as a text", Json{{"code", "3"}}, false,
                                                    std::nullopt}),
                         vemra::testing::RowName{});

struct RestartCase {
  const char* name;
  testing::Failure failure;
};

class ProcessRestart : public ::testing::TestWithParam<RestartCase> {};

TEST_P(ProcessRestart, IsTheApplicationsWithItsFailureAsTheAnswer) {
  const testing::Failure& failure = GetParam().failure;
  auto app = std::make_shared<FakeApp>();
  app->fail_restart = failure;
  auto service = make_process_service();
  std::optional<std::pair<bool, Json>> answer;
  CommandCall call("plugin:process|restart", Json::object(), app, "panel",
                   [&](bool ok, const Json& value) {
                     answer = {ok, value};
                   });
  EXPECT_TRUE(service->handle("restart", call));
  EXPECT_EQ(*app->log, CallLog{"restart"});
  EXPECT_EQ(answer, (std::pair<bool, Json>{!failure, failure ? Json(*failure) : Json(nullptr)}));
}

INSTANTIATE_TEST_SUITE_P(ProcessService, ProcessRestart,
                         ::testing::Values(RestartCase{"restarted", std::nullopt},
                                           RestartCase{"restart fails", "cannot start /x"}),
                         vemra::testing::RowName{});

}  // namespace
}  // namespace vemra::desktop::services
