// The desktop layer every backend shares, over a backend that records what it
// is asked to do and runs posted work when the test says so.
#include "desktop/desktop_app.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <future>
#include <numeric>
#include <thread>

#include "desktop/bridge/bridge_protocol.hpp"
#include "desktop/bridge/page_outbox.hpp"
#include "desktop/bridge/page_scripts.hpp"
#include "desktop/services/services.hpp"
#include "support/eventually.hpp"
#include "support/fake_desktop.hpp"
#include "support/files.hpp"
#include "support/recording_backend.hpp"
#include "support/row_name.hpp"
#include "support/user_data.hpp"

namespace vemra::desktop {
namespace {

using testing::CallLog;
using testing::RecordingBackend;
using testing::RecordingTrayIcon;
using testing::RecordingWindow;
using testing::RecordingWindowControl;

// A service that notes its start-up in the log, or fails it.
class StartingService final : public Service {
 public:
  StartingService(std::string name, std::shared_ptr<CallLog> log, bool fails = false)
      : name_(std::move(name)), log_(std::move(log)), fails_(fails) {}
  std::string name() const override { return name_; }
  Status initialize(const AppHandle&, const context::AppContext&) override {
    log_->push_back("initialize " + name_);
    if (fails_) return Error{"cannot start"};
    return {};
  }
  bool handle(const std::string&, CommandCall&) override { return false; }

 private:
  std::string name_;
  std::shared_ptr<CallLog> log_;
  bool fails_;
};

context::WindowConfig window_config(const std::string& label, bool create = true) {
  context::WindowConfig config;
  config.label = label;
  config.url = "index.html";
  config.create = create;
  return config;
}

// The panel and a window the context does not create at start; the panel's
// capability; a program command "later" whose answer the test gives.
struct Fixture {
  explicit Fixture(SetupHook hook = [](const AppHandle&) { return Status{}; }) {
    ApplicationBuilder builder;
    builder.set_command_handler([this](CommandCall& call) {
      if (call.command() != "later") return false;
      pending = call.detach();
      return true;
    });
    builder.set_setup_hook(std::move(hook));
    context::AppContext context;
    context.windows = {window_config("panel"), window_config("spare", false)};
    context.capabilities = {context::panel_capability()};
    app = std::make_shared<RecordingBackend>(std::move(builder), std::move(context));
  }

  std::shared_ptr<RecordingBackend> app;
  std::shared_ptr<CommandCall> pending;
};

// The key the shell gave the window's page script.
std::string key_of(const std::string& page_script) {
  const std::string marker = "var key = \"";
  const auto at = page_script.find(marker);
  if (at == std::string::npos) return {};
  const auto begin = at + marker.size();
  return page_script.substr(begin, page_script.find('"', begin) - begin);
}

// Messages as the page script of `page` (a load of the page) sends them.
std::string page_started(const RecordingBackend& app, const std::string& page = "load-1") {
  return page_message_text(key_of(app.page_script), page, 0, PAGE_STARTED_MESSAGE);
}
std::string call(const RecordingBackend& app, int id, const std::string& command,
                 const Json& args = Json::object(), const std::string& page = "load-1") {
  return page_message_text(key_of(app.page_script), page, id, command, args);
}

TEST(DesktopApp, WhenTheLoopIsReadyCreatesTheStartUpWindowsThenRunsTheSetupHook) {
  std::shared_ptr<CallLog> log;
  AppHandle seen;
  Fixture f([&](const AppHandle& app) {
    log->push_back("setup hook");
    seen = app;
    return Status{};
  });
  log = f.app->log;
  f.app->on_loop_ready();
  EXPECT_EQ(*log, (CallLog{"create_window panel tandem://localhost/index.html", "setup hook"}));
  EXPECT_EQ(seen, f.app);
  EXPECT_NE(f.app->find_window("panel"), nullptr);
  EXPECT_EQ(f.app->find_window("spare"), nullptr);
  // The page script posts through the backend's own channel.
  EXPECT_NE(f.app->page_script.find("var channel = (window.recordingChannel);"), std::string::npos);
}

struct StartUpFailureCase {
  const char* name;
  std::optional<std::string> window_failure;
  std::optional<std::string> hook_failure;
  const char* report;
};

class StartUpFailureDeathTest : public ::testing::TestWithParam<StartUpFailureCase> {};

TEST_P(StartUpFailureDeathTest, OfAWindowOrTheSetupHookEndsTheProcessWith101) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const StartUpFailureCase& c = GetParam();
  Fixture f(
      [&](const AppHandle&) { return c.hook_failure ? Status{Error{*c.hook_failure}} : Status{}; });
  f.app->fail_window = c.window_failure;
  EXPECT_EXIT(f.app->on_loop_ready(), ::testing::ExitedWithCode(101), c.report) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    DesktopApp, StartUpFailureDeathTest,
    ::testing::Values(StartUpFailureCase{"window", "no display", std::nullopt,
                                         "Failed to setup app: no display"},
                      StartUpFailureCase{"hook", std::nullopt, "no tray today",
                                         "Failed to setup app: error encountered during setup "
                                         "hook: no tray today"}),
    vemra::testing::RowName{});

TEST(DesktopAppDeathTest, TheLoopEndsTheProcessWithTheCodeGivenToExit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Fixture f([](const AppHandle& app) {
    app->exit(3);
    return Status{};
  });
  EXPECT_EXIT(f.app->run_event_loop(), ::testing::ExitedWithCode(3), "");
}

// Windows has no fork: a death test's child runs the test again in a new
// process, which takes the parent's data folder from the environment.
std::string identifier_shared_with_child(const std::string& own) {
  constexpr const char* name = "VEMRA_TEST_PARENT_IDENTIFIER";
  if (const char* inherited = std::getenv(name)) return inherited;
#ifdef _WIN32
  _putenv_s(name, own.c_str());
#else
  setenv(name, own.c_str(), 1);
#endif
  return own;
}

// Saves the page queued just before the program ends still land, whole.
TEST(DesktopAppDeathTest, TheProgramEndsOnlyAfterTheQueuedSaves) {
  // Forked where the system can, so that the program saves into this test's own data folder.
  GTEST_FLAG_SET(death_test_style, "fast");
  testing::PrivateUserData data;
  const std::string identifier = identifier_shared_with_child(data.identifier());
  constexpr int kSaves = 30;
  auto run = [&] {
    ApplicationBuilder builder;
    builder.enable_service(services::make_store_service());
    builder.set_setup_hook([](const AppHandle&) { return Status{}; });
    context::AppContext context;
    context.identifier = identifier;
    auto app = std::make_shared<RecordingBackend>(std::move(builder), std::move(context));
    if (!app->initialize_services()) std::_Exit(2);
    Service& store = *app->services().front();
    std::optional<Json> loaded;
    auto run_command = [&](const std::string& command, Json args) {
      CommandCall call("plugin:store|" + command, std::move(args), app, "panel",
                       [&, command](bool, const Json& value) {
                         if (command == "load") loaded = value;
                       });
      store.handle(command, call);
    };
    run_command("load", Json{{"path", "queue.dat"}});
    while (!loaded) app->run_posted();
    const Json rid = *loaded;
    const std::string filler(1 << 20, 'q');
    for (int n = 1; n <= kSaves; ++n) {
      run_command("set", Json{{"rid", rid}, {"key", "n"}, {"value", n}});
      run_command("set", Json{{"rid", rid}, {"key", "filler"}, {"value", filler}});
      run_command("save", Json{{"rid", rid}});
    }
    // A load still reading when the loop stops: its answer is dropped.
    loaded.reset();
    run_command("load", Json{{"path", "late.dat"}});
    app->post([&] { app->exit(0); });
    app->run_event_loop();
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
  Json saved = Json::parse(testing::read_text(data.folder() / "queue.dat"), nullptr, false);
  ASSERT_FALSE(saved.is_discarded());
  EXPECT_EQ(saved["n"], kSaves);
  for (const auto& entry : std::filesystem::directory_iterator(data.folder())) {
    EXPECT_EQ(entry.path().filename(), "queue.dat") << "left behind: " << entry.path();
  }
}

TEST(DesktopApp, InitialisesTheServicesInTheirOrderAndStopsAtAFailureNamingTheService) {
  auto log = std::make_shared<CallLog>();
  ApplicationBuilder builder;
  builder.enable_service(std::make_unique<StartingService>("opener", log))
      .enable_service(std::make_unique<StartingService>("store", log, true))
      .enable_service(std::make_unique<StartingService>("process", log));
  auto app = std::make_shared<RecordingBackend>(std::move(builder), context::AppContext{});
  const Status status = app->initialize_services();
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message, "store: cannot start");
  EXPECT_EQ(*log, (CallLog{"initialize opener", "initialize store"}));
}

TEST(DesktopApp, AnEventReachesThePagesThatListenAndTheNativeListenersOnTheMainLoop) {
  Fixture f;
  f.app->on_loop_ready();
  f.app->message("panel", page_started(*f.app));
  f.app->message("panel", call(*f.app, 1, "plugin:event|listen",
                               Json{{"event", "vemra://idle-event"}, {"handler", 7}}));
  std::vector<Json> native;
  f.app->listen("vemra://idle-event", [&](const Json& payload) { native.push_back(payload); });
  f.app->run_posted();
  f.app->log->clear();

  ASSERT_TRUE(f.app->emit_to_all("vemra://idle-event", Json{{"idle_minutes", 5}}));
  EXPECT_TRUE(f.app->log->empty()) << "delivered on the main loop only";
  f.app->run_posted();
  ASSERT_EQ(f.app->log->size(), 1u);
  const std::string prefix = std::string("panel ") + page_event_function() + " ";
  ASSERT_EQ(f.app->log->front().rfind(prefix, 0), 0u) << f.app->log->front();
  EXPECT_EQ(Json::parse(f.app->log->front().substr(prefix.size())),
            Json::parse(R"({"handler":7,"message":{"event":"vemra://idle-event","id":1,)"
                        R"("payload":{"idle_minutes":5}}})"));
  EXPECT_EQ(native, (std::vector<Json>{Json{{"idle_minutes", 5}}}));

  // A page that loads again starts without listeners.
  f.app->message("panel", page_started(*f.app));
  f.app->log->clear();
  ASSERT_TRUE(f.app->emit_to_all("vemra://idle-event", Json{{"idle_minutes", 6}}));
  f.app->run_posted();
  EXPECT_TRUE(f.app->log->empty());
  EXPECT_EQ(native.size(), 2u);
}

bool is_page_event(const std::string& line) {
  return line.rfind(std::string("panel ") + page_event_function() + " ", 0) == 0;
}

// The numbers of the events the page was given, in order.
std::vector<int> event_numbers(const CallLog& log) {
  std::vector<int> numbers;
  const std::string prefix = std::string("panel ") + page_event_function() + " ";
  for (const auto& line : log) {
    if (!is_page_event(line)) continue;
    numbers.push_back(
        Json::parse(line.substr(prefix.size()))["message"]["payload"]["n"].get<int>());
  }
  return numbers;
}

// The panel's page listening on the document channel, and too busy to run
// any of its calls until the test says so.
void listen_on_a_busy_panel(Fixture& f) {
  f.app->on_loop_ready();
  f.app->message("panel", page_started(*f.app));
  f.app->message("panel", call(*f.app, 1, "plugin:event|listen",
                               Json{{"event", "vemra://revit-event"}, {"handler", 7}}));
  f.app->run_posted();
  f.app->log->clear();
  f.app->window("panel").busy = true;
}

// Numbered events with `filler` bytes of text each, sent from a thread of its own.
std::thread send_from_a_thread(Fixture& f, int events, std::size_t filler, std::atomic<int>& sent) {
  return std::thread([&f, events, filler, &sent] {
    const std::string text(filler, 'f');
    for (int n = 0; n < events; ++n) {
      (void)f.app->emit_to_all("vemra://revit-event", Json{{"n", n}, {"filler", text}});
      ++sent;
    }
  });
}

struct WaitCase {
  const char* name;
  std::size_t filler;  // bytes of text in each event
  int events;
  int sent_before_waiting;
};

class SenderWaits : public ::testing::TestWithParam<WaitCase> {};

TEST_P(SenderWaits, WhileAPageIsNotTakingItsEventsAndNoEventIsLost) {
  const WaitCase& c = GetParam();
  Fixture f;
  listen_on_a_busy_panel(f);
  std::atomic<int> sent = 0;
  std::thread sender = send_from_a_thread(f, c.events, c.filler, sent);
  // The main loop runs on, and the sender stops at the budget's bound.
  EXPECT_TRUE(testing::eventually([&] {
    f.app->run_posted();
    return sent == c.sent_before_waiting;
  })) << c.name
      << ": " << sent;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  f.app->run_posted();
  EXPECT_EQ(sent, c.sent_before_waiting) << c.name;

  // Once the page takes its events again, every one arrives, in order, once.
  const bool all_run = testing::eventually(
      [&] {
        f.app->run_posted();
        f.app->window("panel").catch_up();
        f.app->run_posted();
        return sent == c.events &&
               std::count_if(f.app->log->begin(), f.app->log->end(), is_page_event) == c.events;
      },
      std::chrono::seconds(10), std::chrono::milliseconds(1));
  EXPECT_TRUE(all_run) << c.name;
  if (!all_run) {
    sender.detach();
    return;
  }
  sender.join();
  std::vector<int> expected(c.events);
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_EQ(event_numbers(*f.app->log), expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    DesktopApp, SenderWaits,
    ::testing::Values(WaitCase{"small events: as many as the budget counts", 0, 1000,
                               static_cast<int>(EventBudget::MAX_EVENTS)},
                      WaitCase{"large events: as many as its bytes hold", 1000000, 10, 8},
                      WaitCase{"an event larger than the whole budget: one at a time", 9 << 20, 2,
                               1}),
    vemra::testing::RowName{});

TEST(DesktopApp, APageLoadThatGoesAwayReleasesTheSendersThatWaitedForIt) {
  Fixture f;
  listen_on_a_busy_panel(f);
  constexpr int kEvents = 200;
  std::atomic<int> sent = 0;
  std::thread sender = send_from_a_thread(f, kEvents, 0, sent);
  EXPECT_TRUE(testing::eventually([&] {
    f.app->run_posted();
    return sent == static_cast<int>(EventBudget::MAX_EVENTS);
  }));
  // The page loads again and never finishes the calls of the load before.
  f.app->message("panel", page_started(*f.app, "load-2"));
  EXPECT_TRUE(testing::eventually([&] {
    f.app->run_posted();
    return sent == kEvents;
  }));
  sender.join();
  f.app->run_posted();
  EXPECT_EQ(f.app->window("panel").unfinished.size(), PageOutbox::MAX_IN_FLIGHT);
}

TEST(DesktopApp, AnAnswerReachesOnlyThePageLoadThatAsked) {
  Fixture f;
  f.app->on_loop_ready();
  f.app->message("panel", page_started(*f.app));
  const std::string answer = std::string("panel ") + page_answer_function() + " ";

  f.app->message("panel", call(*f.app, 4, "later"));
  ASSERT_TRUE(f.pending);
  f.pending->resolve("in time");
  f.app->run_posted();
  EXPECT_EQ(*f.app->log,
            (CallLog{"create_window panel tandem://localhost/index.html",
                     answer + R"({"page":"load-1","id":4,"ok":true,"value":"in time"})"}));

  f.app->message("panel", call(*f.app, 5, "later"));
  f.app->message("panel", page_started(*f.app, "load-2"));
  f.pending->resolve("too late");
  f.app->run_posted();
  EXPECT_EQ(f.app->log->size(), 2u) << f.app->log->back();
}

const std::string kLocal = "tandem://localhost/index.html";
const Json kEmit = Json{{"event", "x"}};

struct RouteCase {
  const char* name;
  std::string url;
  std::string label;
  // The message, made with the page script's key.
  std::string (*message)(const RecordingBackend&);
  std::optional<std::string> answered;
};

class PageRoutes : public ::testing::TestWithParam<RouteCase> {};

TEST_P(PageRoutes, CommandsOnlyFromItsOwnScriptAndPagesAndAnswersEveryCallWithAnId) {
  const RouteCase& c = GetParam();
  Fixture f;
  f.app->on_loop_ready();
  f.app->message("panel", page_started(*f.app));
  const std::string answer = std::string("panel ") + page_answer_function() + " ";
  f.app->window("panel").url = c.url;
  f.app->log->clear();
  f.app->message(c.label, c.message(*f.app));
  f.app->run_posted();
  if (c.answered) {
    EXPECT_EQ(*f.app->log, (CallLog{answer + *c.answered})) << c.name;
  } else {
    EXPECT_TRUE(f.app->log->empty()) << c.name;
  }
}

const RouteCase kRouteCases[] = {
    {"a granted command", kLocal, "panel",
     [](const RecordingBackend& a) { return call(a, 1, "plugin:event|emit", kEmit); },
     R"({"page":"load-1","id":1,"ok":true,"value":null})"},
    {"a foreign page", "https://example.test/", "panel",
     [](const RecordingBackend& a) { return call(a, 2, "plugin:event|emit", kEmit); },
     R"({"page":"load-1","id":2,"ok":false,"value":"Command plugin:event|emit not allowed by ACL"})"},
    {"a name nobody handles", kLocal, "panel",
     [](const RecordingBackend& a) { return call(a, 3, "nope"); },
     R"({"page":"load-1","id":3,"ok":false,"value":"command nope not found"})"},
    {"arguments that are not JSON", kLocal, "panel",
     [](const RecordingBackend& a) {
       std::string not_json = call(a, 4, "nope");
       return not_json.replace(not_json.find('\n') + 1, std::string::npos, "{");
     },
     R"({"page":"load-1","id":4,"ok":false,"value":"the arguments of command nope are not JSON"})"},
    {"no id", kLocal, "panel",
     [](const RecordingBackend& a) {
       return R"({"key":")" + key_of(a.page_script) + R"(","page":"load-1","cmd":"nope"})";
     },
     std::nullopt},
    {"not json", kLocal, "panel", [](const RecordingBackend&) { return std::string("{"); },
     std::nullopt},
    {"without the key", kLocal, "panel",
     [](const RecordingBackend&) { return std::string(R"({"id":5,"cmd":"plugin:event|emit"})"); },
     std::nullopt},
    {"with another key", kLocal, "panel",
     [](const RecordingBackend& a) {
       return page_message_text(key_of(a.page_script) + "0", "load-1", 6, "plugin:event|emit",
                                kEmit);
     },
     std::nullopt},
    {"from a page load that is gone", kLocal, "panel",
     [](const RecordingBackend& a) { return call(a, 7, "plugin:event|emit", kEmit, "load-0"); },
     std::nullopt},
    {"a window the app does not have", kLocal, "other",
     [](const RecordingBackend& a) { return call(a, 8, "nope"); }, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(DesktopApp, PageRoutes, ::testing::ValuesIn(kRouteCases),
                         vemra::testing::RowName{});

TEST(DesktopApp, EachWindowsPageScriptGetsAKeyOfItsOwn) {
  Fixture first;
  Fixture second;
  first.app->on_loop_ready();
  second.app->on_loop_ready();
  EXPECT_EQ(key_of(first.app->page_script).size(), 64u);
  EXPECT_NE(key_of(first.app->page_script), key_of(second.app->page_script));
}

TEST(DesktopApp, KeepsOneTrayIconPerIdAndFindsItByItsId) {
  Fixture f;
  TrayIconSpec spec;
  spec.id = "main";
  spec.image = testing::image_named("icons/tray/normal.png");
  auto first = f.app->create_tray_icon(spec);
  ASSERT_TRUE(first);
  EXPECT_EQ(f.app->find_tray_icon("main"), first.value());
  auto again = f.app->create_tray_icon(spec);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message, "a tray icon with id main exists already");
  EXPECT_EQ(f.app->find_tray_icon("main"), first.value());

  TrayIconSpec empty;
  empty.id = "empty";
  EXPECT_FALSE(f.app->create_tray_icon(empty));
  EXPECT_EQ(f.app->find_tray_icon("empty"), nullptr);
  EXPECT_EQ(f.app->find_tray_icon("other"), nullptr);
  EXPECT_FALSE(f.app->create_menu_item({"", "Sem id", true, std::nullopt}));
}

std::shared_ptr<MenuItem> item_of(RecordingBackend& app, const std::string& id) {
  auto item = app.create_menu_item({id, id, true, std::nullopt});
  EXPECT_TRUE(item) << id;
  return item ? item.value() : nullptr;
}

// Where the item offered to a new menu comes from.
enum class ItemFrom { another_kind, another_application, a_live_menu, a_menu_that_is_gone };

struct MenuItemCase {
  const char* name;
  ItemFrom from;
  std::optional<std::string> refusal;
};

class NewMenu : public ::testing::TestWithParam<MenuItemCase> {};

TEST_P(NewMenu, TakesOnlyItemsTheApplicationMadeThatNoLiveMenuHolds) {
  const MenuItemCase& c = GetParam();
  Fixture f;
  Fixture other;
  std::shared_ptr<MenuItem> item;
  std::shared_ptr<Menu> holder;
  switch (c.from) {
    case ItemFrom::another_kind:
      item = std::make_shared<testing::FakeMenuItem>(MenuItemSpec{"x", "X", true, std::nullopt});
      break;
    case ItemFrom::another_application:
      item = item_of(*other.app, "open");
      break;
    case ItemFrom::a_live_menu:
    case ItemFrom::a_menu_that_is_gone:
      item = item_of(*f.app, "open");
      holder = f.app->create_menu({item}).value();
      if (c.from == ItemFrom::a_menu_that_is_gone) holder.reset();
      break;
  }
  f.app->log->clear();
  auto menu = f.app->create_menu({item});
  if (c.refusal) {
    ASSERT_FALSE(menu);
    EXPECT_EQ(menu.error().message, *c.refusal);
    EXPECT_TRUE(f.app->log->empty()) << "the backend was asked";
  } else {
    EXPECT_TRUE(menu) << (menu ? "" : menu.error().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    DesktopApp, NewMenu,
    ::testing::Values(MenuItemCase{"item_of_another_kind", ItemFrom::another_kind,
                                   "the menu item was not made by this application"},
                      MenuItemCase{"item_of_another_application", ItemFrom::another_application,
                                   "the menu item was not made by this application"},
                      MenuItemCase{"item_a_menu_holds", ItemFrom::a_live_menu,
                                   "the menu item \"open\" already belongs to a menu"},
                      MenuItemCase{"item_whose_menu_is_gone", ItemFrom::a_menu_that_is_gone,
                                   std::nullopt}),
    vemra::testing::RowName{});

enum class MenuFrom { none, another_kind, another_application };

struct TrayRefusalCase {
  const char* name;
  Image image;
  MenuFrom menu;
  const char* refusal;
};

class RefusedTrayIcon : public ::testing::TestWithParam<TrayRefusalCase> {};

TEST_P(RefusedTrayIcon, IsNeitherMadeByTheBackendNorKept) {
  const TrayRefusalCase& c = GetParam();
  Fixture f;
  Fixture other;
  struct OtherMenu final : Menu {};
  TrayIconSpec spec;
  spec.id = "refused";
  spec.image = c.image;
  if (c.menu == MenuFrom::another_kind) spec.menu = std::make_shared<OtherMenu>();
  if (c.menu == MenuFrom::another_application) {
    spec.menu = other.app->create_menu({item_of(*other.app, "open")}).value();
  }
  f.app->log->clear();
  auto refused = f.app->create_tray_icon(spec);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, c.refusal);
  EXPECT_TRUE(f.app->log->empty()) << "the backend was asked";
  EXPECT_EQ(f.app->find_tray_icon("refused"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    DesktopApp, RefusedTrayIcon,
    ::testing::Values(
        TrayRefusalCase{"no_pixels", Image{}, MenuFrom::none, "the tray image has no pixels"},
        TrayRefusalCase{"pixels_that_do_not_fill_the_size", Image{2, 2, {1, 2, 3, 4}},
                        MenuFrom::none, "the tray image has no pixels"},
        TrayRefusalCase{"menu_of_another_kind", testing::image_named("icons/tray/normal.png"),
                        MenuFrom::another_kind, "the tray menu was not made by this application"},
        TrayRefusalCase{
            "menu_of_another_application", testing::image_named("icons/tray/normal.png"),
            MenuFrom::another_application, "the tray menu was not made by this application"}),
    vemra::testing::RowName{});

TEST(DesktopApp, ATrayIconShowsOnlyANewImageWithPixels) {
  Fixture f;
  TrayIconSpec spec;
  spec.id = "main";
  spec.image = testing::image_named("icons/tray/normal.png");
  auto icon = f.app->create_tray_icon(spec);
  ASSERT_TRUE(icon);
  f.app->log->clear();
  const Status refused = icon.value()->set_image(Image{});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "the tray image has no pixels");
  EXPECT_TRUE(icon.value()->set_image(testing::image_named("icons/tray/offline.png")));
  EXPECT_EQ(*f.app->log, (CallLog{"set_image icons/tray/offline.png"}));
}

struct GestureCase {
  const char* name;
  bool with_menu;
  bool menu_on_left_click;
  MenuGesture gesture;
  bool opens;
};

class TrayMenuGesture : public ::testing::TestWithParam<GestureCase> {};

TEST_P(TrayMenuGesture, OpensTheMenuWhenTheIconHasOneAndTheSpecAllowsTheGesture) {
  const GestureCase& c = GetParam();
  Fixture f;
  TrayIconSpec spec;
  spec.id = "main";
  spec.image = testing::image_named("icons/tray/normal.png");
  if (c.with_menu) spec.menu = f.app->create_menu({item_of(*f.app, "open")}).value();
  spec.menu_on_left_click = c.menu_on_left_click;
  auto icon = f.app->create_tray_icon(spec);
  ASSERT_TRUE(icon);
  EXPECT_EQ(static_cast<RecordingTrayIcon&>(*icon.value()).gesture_opens_menu(c.gesture), c.opens);
}

INSTANTIATE_TEST_SUITE_P(
    DesktopApp, TrayMenuGesture,
    ::testing::Values(
        GestureCase{"secondary", true, false, MenuGesture::secondary, true},
        GestureCase{"secondary_menu_on_left_click_too", true, true, MenuGesture::secondary, true},
        GestureCase{"primary", true, false, MenuGesture::primary, false},
        GestureCase{"primary_menu_on_left_click", true, true, MenuGesture::primary, true},
        GestureCase{"secondary_without_a_menu", false, true, MenuGesture::secondary, false},
        GestureCase{"primary_without_a_menu", false, true, MenuGesture::primary, false}),
    vemra::testing::RowName{});

TEST(DesktopApp, ATrayIconsEventsAndMenuChoicesReachItsHandlersWithItsId) {
  Fixture f;
  std::vector<std::string> seen;
  TrayIconSpec spec;
  spec.id = "main";
  spec.image = testing::image_named("icons/tray/normal.png");
  spec.on_tray_event = [&](App& app, const TrayEvent& event) {
    EXPECT_EQ(&app, f.app.get());
    seen.push_back("event " + event.id);
  };
  spec.on_menu_event = [&](App& app, const std::string& item) {
    EXPECT_EQ(&app, f.app.get());
    seen.push_back("menu " + item);
  };
  auto icon = f.app->create_tray_icon(spec);
  ASSERT_TRUE(icon);
  auto& recording = static_cast<RecordingTrayIcon&>(*icon.value());
  recording.press(TrayEvent{});
  recording.choose("quit");
  EXPECT_EQ(seen, (std::vector<std::string>{"event main", "menu quit"}));
}

struct DragCase {
  const char* name;
  bool pressed;
  const char* answered;
  CallLog moves;
};

class PageDrag : public ::testing::TestWithParam<DragCase> {};

TEST_P(PageDrag, MovesTheWindowOnlyWithAPressUnderWay) {
  const DragCase& c = GetParam();
  Fixture f;
  f.app->on_loop_ready();
  f.app->message("panel", page_started(*f.app));
  auto& control = static_cast<RecordingWindowControl&>(f.app->window("panel").control());
  control.pressed = c.pressed;
  f.app->log->clear();
  f.app->message("panel", call(*f.app, 1, "plugin:window|start_dragging"));
  f.app->run_posted();
  EXPECT_EQ(*f.app->log,
            (CallLog{std::string("panel ") + page_answer_function() + " " + c.answered}));
  EXPECT_EQ(control.moves, c.moves);
}

INSTANTIATE_TEST_SUITE_P(
    DesktopApp, PageDrag,
    ::testing::Values(
        DragCase{
            "no_press",
            false,
            R"({"page":"load-1","id":1,"ok":false,"value":"no pointer press to drag the window with"})",
            {}},
        DragCase{"a_press", true, R"({"page":"load-1","id":1,"ok":true,"value":null})", {"drag"}}),
    vemra::testing::RowName{});

struct MaximizeCase {
  const char* name;
  bool resizable;
  bool maximizable;
  CallLog moves;
};

class ToggleMaximize : public ::testing::TestWithParam<MaximizeCase> {};

TEST_P(ToggleMaximize, ChangesOnlyAResizableMaximisableWindow) {
  const MaximizeCase& c = GetParam();
  Fixture f;
  f.app->on_loop_ready();
  auto& control = static_cast<RecordingWindowControl&>(f.app->window("panel").control());
  control.window_state.resizable = c.resizable;
  control.window_state.maximizable = c.maximizable;
  EXPECT_TRUE(control.toggle_maximize());
  EXPECT_EQ(control.moves, c.moves);
}

INSTANTIATE_TEST_SUITE_P(
    DesktopApp, ToggleMaximize,
    ::testing::Values(MaximizeCase{"resizable_and_maximizable", true, true, {"toggle maximize"}},
                      MaximizeCase{"not_resizable", false, true, {}},
                      MaximizeCase{"not_maximizable", true, false, {}}),
    vemra::testing::RowName{});

// A link the page opens in a new window, and an address the program itself
// opens (the tray menu's web office), are launched by the opener service on
// its worker; without an opener a link is dropped.
TEST(DesktopApp, AddressesForTheBrowserGoToTheOpenerServicesLauncher) {
  struct Launch {
    std::string url;
    std::thread::id thread;
  };
  auto launches = std::make_shared<std::vector<std::promise<Launch>>>(2);
  std::vector<std::future<Launch>> launched;
  for (auto& launch : *launches) launched.push_back(launch.get_future());
  ApplicationBuilder builder;
  builder.enable_service(services::make_process_service())
      .enable_service(services::make_opener_service(
          [launches, next = std::size_t{0}](const std::string& url) mutable -> Status {
            (*launches)[next++].set_value({url, std::this_thread::get_id()});
            return Error{"no browser"};
          }));
  auto app = std::make_shared<RecordingBackend>(std::move(builder), context::AppContext{});
  app->open_in_browser("https://vemra.test/ajuda");
  // The failed launch has no caller to tell.
  EXPECT_TRUE(app->open_url("https://vemra.test/escritorio"));
  const std::vector<std::string> expected{"https://vemra.test/ajuda",
                                          "https://vemra.test/escritorio"};
  for (std::size_t index = 0; index < expected.size(); ++index) {
    ASSERT_EQ(launched[index].wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << expected[index] << " was not launched";
    auto launch = launched[index].get();
    EXPECT_EQ(launch.url, expected[index]);
    EXPECT_NE(launch.thread, std::this_thread::get_id());
  }

  auto alone = std::make_shared<RecordingBackend>(ApplicationBuilder{}, context::AppContext{});
  alone->open_in_browser("https://vemra.test/ajuda");
}

}  // namespace
}  // namespace vemra::desktop
