/*
 * Checks that setup_app_with starts the two background threads, then builds the tray menu and
 * icon, then attaches the panel's event handler, all against a fake app. SetupParts bundles a
 * thread spawner with the two thread bodies. InlineThreads uses this to run every body on the
 * calling thread and record the handle each body receives. A failing tray step stops setup with
 * that step's error after the threads are already running, and a failed spawn ends the process.
 * The last test runs the real spawner from default_setup_parts.
 */
#include "lib/setup.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <tuple>

#include "lib/tray_handlers.hpp"
#include "support/fake_desktop.hpp"
#include "support/row_name.hpp"

namespace vemra::shell {
namespace {

using testing::CallLog;
using testing::FakeApp;
using testing::FakeMenu;

// Runs each thread body at once on the calling thread, noting it in the app's log.
struct InlineThreads {
  // Each body's handle is kept so the tests can check that it is the app itself.
  std::shared_ptr<FakeApp> app = std::make_shared<FakeApp>();
  std::vector<desktop::AppHandle> handles;
  std::vector<std::string> thread_names;

  SetupParts parts() {
    return SetupParts{
        [this](const std::string& name, std::function<void()> body) {
          thread_names.push_back(name);
          body();
          return Status{};
        },
        [this](desktop::AppHandle handle) {
          app->log->push_back("revit_server");
          handles.push_back(handle);
        },
        [this](desktop::AppHandle handle) {
          app->log->push_back("activity_watcher");
          handles.push_back(handle);
        },
    };
  }
};

TEST(SetupApp, StartsBothThreadsThenBuildsTheTrayThenWatchesThePanel) {
  InlineThreads threads;
  threads.app->add_window("panel");
  ASSERT_TRUE(setup_app_with(threads.app, threads.parts()));
  // The image path is the app's resource directory, /opt/vemra/share here, joined with the normal
  // tray image. The panel's events are watched last, after the tray icon exists.
  EXPECT_EQ(*threads.app->log,
            (CallLog{"revit_server", "activity_watcher", "create_menu_item open",
                     "create_menu_item settings", "create_menu_item quit", "create_menu",
                     "resolve_resource_path icons/tray/normal.png",
                     "load_image_file /opt/vemra/share/icons/tray/normal.png",
                     "create_tray_icon main", "panel.watch_events"}));
  ASSERT_EQ(threads.handles.size(), 2u);
  // Both bodies receive the same handle, the app that was passed to setup.
  EXPECT_EQ(threads.handles[0], threads.app);
  EXPECT_EQ(threads.handles[1], threads.app);
  EXPECT_EQ(threads.thread_names,
            (std::vector<std::string>{"revit_server_thread", "activity_watcher_thread"}));
}

TEST(SetupApp, MakesTheTrayIconOfTheTable) {
  InlineThreads threads;
  ASSERT_TRUE(setup_app_with(threads.app, threads.parts()));
  auto tray = threads.app->tray("main");
  ASSERT_TRUE(tray);
  const auto& spec = tray->spec;
  EXPECT_EQ(spec.tooltip, "Vemra Tandem");
  EXPECT_EQ(testing::name_of(spec.image), "icons/tray/normal.png");
  EXPECT_FALSE(spec.menu_on_left_click);
  ASSERT_TRUE(spec.on_menu_event && spec.on_tray_event);

  auto* menu = dynamic_cast<FakeMenu*>(spec.menu.get());
  ASSERT_TRUE(menu);
  std::vector<std::tuple<std::string, std::string, bool, bool>> items;
  for (const auto& item : menu->items) {
    const auto& s = dynamic_cast<testing::FakeMenuItem&>(*item).spec;
    items.emplace_back(s.id, s.text, s.enabled, s.accelerator.has_value());
  }
  using Item = std::tuple<std::string, std::string, bool, bool>;
  EXPECT_EQ(items, (std::vector<Item>{{"open", "Abrir Vemra", true, false},
                                      {"settings", "Configurações", true, false},
                                      {"quit", "Sair", true, false}}));

  // The menu callback is the real menu handler, so choosing quit sets exit code 0 on the app.
  spec.on_menu_event(*threads.app, "quit");
  EXPECT_EQ(threads.app->exit_code, 0);
}

TEST(SetupApp, WithoutAPanelStillSucceedsWithTrayAndThreads) {
  InlineThreads threads;
  ASSERT_TRUE(setup_app_with(threads.app, threads.parts()));
  EXPECT_TRUE(threads.app->tray("main"));
  EXPECT_EQ(threads.handles.size(), 2u);
}

TEST(SetupApp, ThePanelHidesWhenItLosesTheFocusOnly) {
  InlineThreads threads;
  auto panel = threads.app->add_window("panel");
  ASSERT_TRUE(setup_app_with(threads.app, threads.parts()));
  panel->visible = true;
  // A focus gain leaves the panel shown; only the focus loss below hides it.
  panel->deliver({desktop::WindowEventKind::focus_changed, true});
  EXPECT_TRUE(panel->visible);
  panel->deliver({desktop::WindowEventKind::focus_changed, false});
  EXPECT_FALSE(panel->visible);
}

struct FailingStepCase {
  const char* name;
  std::function<void(FakeApp&)> arrange;
  std::string error;
  std::string last_call;
};

class SetupFailingStep : public ::testing::TestWithParam<FailingStepCase> {};

TEST_P(SetupFailingStep, StopsThereWithItsTextAfterTheThreadsStarted) {
  const FailingStepCase& c = GetParam();
  InlineThreads threads;
  threads.app->add_window("panel");
  // arrange makes one step of the fake fail before setup runs.
  c.arrange(*threads.app);
  Status status = setup_app_with(threads.app, threads.parts());
  ASSERT_FALSE(status) << c.name;
  EXPECT_EQ(status.error().message, c.error) << c.name;
  const CallLog& log = *threads.app->log;
  // The threads start before any tray step, so even the earliest failure comes after both of them.
  // No tray icon is made in any of these cases.
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "revit_server") << c.name;
  EXPECT_EQ(log[1], "activity_watcher") << c.name;
  EXPECT_EQ(log.back(), c.last_call) << c.name;
  EXPECT_TRUE(threads.app->tray_icons.empty()) << c.name;
}

// Each row pairs an injected failure with the exact error setup returns and the last call it made.
// A failure on the second menu item stops setup before the third item is made. A missing image
// file surfaces the loader's own message.
const FailingStepCase kFailingStepCases[] = {
    {"second menu item", [](FakeApp& a) { a.fail_menu_item_id = "settings"; },
     "menu item failed: settings", "create_menu_item settings"},
    {"menu", [](FakeApp& a) { a.fail_menu = "menu failed"; }, "menu failed", "create_menu"},
    {"normal image missing",
     [](FakeApp& a) { a.image_files.erase(a.resource_dir / "icons/tray/normal.png"); },
     "Failed to open file “/opt/vemra/share/icons/tray/normal.png”: No such file or directory",
     "load_image_file /opt/vemra/share/icons/tray/normal.png"},
    {"tray icon", [](FakeApp& a) { a.fail_tray_icon = "no tray"; }, "no tray",
     "create_tray_icon main"},
};

INSTANTIATE_TEST_SUITE_P(SetupApp, SetupFailingStep, ::testing::ValuesIn(kFailingStepCases),
                         vemra::testing::RowName{});

TEST(SetupAppDeathTest, AThreadThatCannotStartIsAFatalStartUpFailure) {
  // The threadsafe style re-runs the test binary for the death test, which is the style gtest
  // calls for when the process may already have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto app = std::make_shared<FakeApp>();
  // The spawner always fails with a fixed OS error text, so neither body is ever run.
  SetupParts parts{[](const std::string&, std::function<void()>) {
                     return Status{Error{"Resource temporarily unavailable (os error 11)"}};
                   },
                   [](desktop::AppHandle) {}, [](desktop::AppHandle) {}};
  // Setup does not return a status here. The process exits with code 101 and prints the spawn
  // error after a fixed prefix.
  EXPECT_EXIT((void)setup_app_with(app, parts), ::testing::ExitedWithCode(101),
              "failed to spawn thread: Resource temporarily unavailable \\(os error 11\\)");
}

TEST(SetupApp, TheRealThreadsRunDetachedWithTheirOwnHandles) {
  struct Seen {
    std::mutex mutex;
    std::condition_variable done;
    std::vector<desktop::AppHandle> handles;
  };
  auto app = std::make_shared<FakeApp>();
  auto seen = std::make_shared<Seen>();
  auto body = [seen](desktop::AppHandle handle) {
    std::lock_guard lock(seen->mutex);
    seen->handles.push_back(std::move(handle));
    seen->done.notify_all();
  };
  // These are the real spawner parts, with both bodies swapped for one that records its handle
  // under the mutex and wakes the waiting test.
  SetupParts parts = default_setup_parts();
  parts.revit_server = body;
  parts.activity_watcher = body;
  ASSERT_TRUE(setup_app_with(app, parts));
  std::unique_lock lock(seen->mutex);
  // The bodies run on other threads, so the test waits up to ten seconds for both handles rather
  // than expecting them as soon as setup returns.
  ASSERT_TRUE(seen->done.wait_for(lock, std::chrono::seconds(10),
                                  [&] { return seen->handles.size() == 2; }));
  EXPECT_EQ(seen->handles[0], app);
  EXPECT_EQ(seen->handles[1], app);
}

}  // namespace
}  // namespace vemra::shell
