#include <gtest/gtest.h>

#include "desktop/services/services.hpp"

namespace vemra::desktop::services {
namespace {

// Only exit matters to the process service.
class ExitRecordingApp final : public App {
 public:
  std::optional<int> exit_code;
  void post(std::function<void()> task) override { task(); }
  Status emit_to_all(const std::string&, const Json&) override { return {}; }
  ListenerId listen(const std::string&, std::function<void(const Json&)>) override { return 0; }
  void unlisten(ListenerId) override {}
  std::shared_ptr<Window> find_window(const std::string&) override { return nullptr; }
  Result<std::shared_ptr<MenuItem>> create_menu_item(const MenuItemSpec&) override {
    return Error{"no menus"};
  }
  Result<std::shared_ptr<Menu>> create_menu(
      const std::vector<std::shared_ptr<MenuItem>>&) override {
    return Error{"no menus"};
  }
  Result<std::shared_ptr<TrayIcon>> create_tray_icon(TrayIconSpec) override {
    return Error{"no tray"};
  }
  std::shared_ptr<TrayIcon> find_tray_icon(const std::string&) override { return nullptr; }
  Result<std::filesystem::path> resolve_resource_path(const std::string&) override {
    return Error{"no resources"};
  }
  Result<Image> load_image_file(const std::filesystem::path&) override {
    return Error{"no images"};
  }
  Status open_url(const std::string&) override { return {}; }
  void exit(int code) override { exit_code = code; }
  Status restart() override {
    restarted = true;
    return restart_failure ? Status(Error{*restart_failure}) : Status{};
  }
  bool restarted = false;
  std::optional<std::string> restart_failure;
};

TEST(ProcessService, ExitAnswersThenEndsWithTheGivenCode) {
  struct Case {
    Json args;
    bool ok;
    std::optional<int> code;
  };
  for (const Case& c : {Case{Json::object(), true, 0}, Case{Json{{"code", 3}}, true, 3},
                        Case{Json{{"code", "3"}}, false, std::nullopt}}) {
    auto app = std::make_shared<ExitRecordingApp>();
    auto service = make_process_service();
    std::optional<bool> answered;
    CommandCall call("plugin:process|exit", c.args, app, "panel",
                     [&](bool ok, const Json&) { answered = ok; });
    EXPECT_TRUE(service->handle("exit", call));
    EXPECT_EQ(answered, c.ok) << c.args.dump();
    EXPECT_EQ(app->exit_code, c.code) << c.args.dump();
  }
}

TEST(ProcessService, RestartIsTheApplicationsWithItsFailureAsTheAnswer) {
  for (const std::optional<std::string>& failure :
       {std::optional<std::string>(), std::optional<std::string>("cannot start /x")}) {
    auto app = std::make_shared<ExitRecordingApp>();
    app->restart_failure = failure;
    auto service = make_process_service();
    std::optional<std::pair<bool, Json>> answer;
    CommandCall call("plugin:process|restart", Json::object(), app, "panel",
                     [&](bool ok, const Json& value) {
                       answer = {ok, value};
                     });
    EXPECT_TRUE(service->handle("restart", call));
    EXPECT_TRUE(app->restarted);
    EXPECT_EQ(answer, (std::pair<bool, Json>{!failure, failure ? Json(*failure) : Json(nullptr)}));
  }
}

}  // namespace
}  // namespace vemra::desktop::services
