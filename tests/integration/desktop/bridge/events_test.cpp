// Events between the native side and the page's listeners.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "integration/desktop/bridge/harness.hpp"

namespace bridge_test {
namespace {

constexpr const char* kListen = R"JS(
  window.__received = window.__received || [];
  const handler = bridge.transformCallback((m) => window.__received.push(m));
  return await bridge.invoke("plugin:event|listen",
      {event: "vemra://revit-event", target: {kind: "Any"}, handler});
)JS";

int received_count(Shell& shell, const std::string& label = "panel") {
  return shell.run("return (window.__received || []).length;", label)["value"].get<int>();
}

TEST(PageEvents, ReachEveryPageListenerAndStopAfterUnlisten) {
  Shell& shell = Shell::get();
  shell.reload("panel");
  shell.reload("second");
  Json panel_id = shell.run(kListen, "panel");
  ASSERT_TRUE(panel_id["ok"]) << panel_id.dump();
  ASSERT_TRUE(shell.run(kListen, "second")["ok"]);
  ASSERT_FALSE(shell.run(kListen, "other")["ok"]);  // no grant for that window

  Json payload = {{"event", "doc-changed"},
                  {"doc_title", "Casa \"Aurora\" </script>.rvt"},
                  {"doc_path", nullptr},
                  {"timestamp", "2026-01-01T10:00:00.000Z"}};
  ASSERT_TRUE(shell.app().emit_to_all("vemra://revit-event", payload));
  ASSERT_TRUE(wait_until([&] { return received_count(shell) == 1; }));
  Json message = shell.run("return window.__received[0];")["value"];
  EXPECT_EQ(message["event"], "vemra://revit-event");
  EXPECT_EQ(message["id"], panel_id["value"]);
  EXPECT_EQ(message["payload"], payload);
  ASSERT_TRUE(wait_until([&] { return received_count(shell, "second") == 1; }));
  EXPECT_EQ(received_count(shell, "other"), 0);

  // Another event name does not reach this listener.
  ASSERT_TRUE(shell.app().emit_to_all("vemra://idle-event", Json{{"idle_minutes", 5}}));
  pump(std::chrono::milliseconds(200));
  EXPECT_EQ(received_count(shell), 1);

  Json unlisten = shell.invoke("plugin:event|unlisten", Json{{"event", "vemra://revit-event"},
                                                             {"eventId", panel_id["value"]}});
  ASSERT_TRUE(unlisten["ok"]) << unlisten.dump();
  ASSERT_TRUE(shell.app().emit_to_all("vemra://revit-event", payload));
  pump(std::chrono::milliseconds(300));
  EXPECT_EQ(received_count(shell), 1);
}

TEST(PageEvents, ABurstFromAnotherThreadReachesABusyPageWholeInOrderAndOnce) {
  Shell& shell = Shell::get();
  shell.reload("panel");
  ASSERT_TRUE(shell.run(kListen, "panel")["ok"]);
  // The page's script is busy for a while, as a page stopped in long work is.
  auto busy = shell.start("const end = Date.now() + 1500; while (Date.now() < end) {} return 1;");

  constexpr int kEvents = 3000;
  std::atomic<int> sent = 0;
  std::thread sender([&] {
    for (int n = 0; n < kEvents; ++n) {
      (void)shell.app().emit_to_all("vemra://revit-event", Json{{"n", n}});
      ++sent;
    }
  });
  // The main loop runs on while the sender waits for room.
  if (!wait_until([&] { return sent == kEvents; }, std::chrono::seconds(60))) {
    sender.detach();  // still waiting: the process ends with the failure
    FAIL() << "the sender still waits after " << sent << " events";
  }
  sender.join();
  ASSERT_TRUE(
      wait_until([&] { return received_count(shell) == kEvents; }, std::chrono::seconds(60)))
      << received_count(shell) << " of " << kEvents;
  EXPECT_TRUE(busy.done());
  Json numbers = shell.run("return window.__received.map((m) => m.payload.n);")["value"];
  Json expected = Json::array();
  for (int n = 0; n < kEvents; ++n) expected.push_back(n);
  EXPECT_EQ(numbers, expected);
}

TEST(PageEvents, PageEmitReachesNativeListeners) {
  Shell& shell = Shell::get();
  Json seen;
  auto id = shell.app().listen("test/page-emit", [&](const Json& payload) { seen = payload; });
  Json answer =
      shell.invoke("plugin:event|emit", Json{{"event", "test/page-emit"}, {"payload", {{"n", 7}}}});
  ASSERT_TRUE(answer["ok"]) << answer.dump();
  EXPECT_TRUE(wait_until([&] { return !seen.is_null(); }));
  EXPECT_EQ(seen, (Json{{"n", 7}}));
  shell.app().unlisten(id);

  Json bad = shell.invoke("plugin:event|listen", Json{{"event", "bad name!"}, {"handler", 1}});
  EXPECT_FALSE(bad["ok"]);
}

}  // namespace
}  // namespace bridge_test
