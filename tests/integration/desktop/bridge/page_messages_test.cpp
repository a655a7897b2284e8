// Page messages as a careless or hostile page sends them: every call with an
// id is answered once, and what does not come from the page's own bridge
// script is refused.
#include <gtest/gtest.h>

#include "integration/desktop/bridge/harness.hpp"
#include "support/captured_stderr.hpp"
#include "support/row_name.hpp"

namespace bridge_test {
namespace {

// The answer of one invoke, as the page saw it: {"ok": true, "value": ...} or
// {"ok": false, "error": "..."}.
Json invoke_from_page(Shell& shell, const std::string& command, const std::string& args_script) {
  // The command is dumped as a JSON string so it arrives as a quoted, escaped JavaScript literal,
  // e.g. "test_echo"; `args_script` is pasted in raw as a JavaScript expression, and the closing
  // ");" is added after it.
  return shell.run("return await bridge.invoke(" + Json(command).dump() + ", " + args_script +
                   ");");
}

// `levels` is the number of nested arrays the page builds; `accepted` says whether the bridge must
// take the message.
struct NestingCase {
  const char* name;
  int levels;
  bool accepted;
};

class NestedArgument : public ::testing::TestWithParam<NestingCase> {};

TEST_P(NestedArgument, TooDeepIsRefusedAndTheShellGoesOnAnswering) {
  Shell& shell = Shell::get();
  const NestingCase& c = GetParam();
  const std::string levels = std::to_string(c.levels);
  Json answer = invoke_from_page(
      shell, "test_echo",
      "{deep: JSON.parse('['.repeat(" + levels + ") + ']'.repeat(" + levels + "))}");
  if (c.accepted) {
    ASSERT_TRUE(answer["ok"]) << c.levels << " levels: " << answer.dump().substr(0, 300);
  } else {
    // 100 levels lie under the named bound of 127, and 20000 lie far over it; the refusal must be
    // an ordinary error answer.
    EXPECT_EQ(answer, (Json{{"ok", false},
                            {"error",
                             "a page message may nest arrays and objects at most 127 "
                             "deep"}}))
        << c.levels << " levels: " << answer.dump().substr(0, 300);
  }
  // In either case a plain echo must still be answered, so a refused deep message leaves the shell
  // able to take the next call.
  EXPECT_EQ(shell.invoke("test_echo", Json{{"after", 1}}),
            (Json{{"ok", true}, {"value", {{"after", 1}}}}));
}

INSTANTIATE_TEST_SUITE_P(PageMessages, NestedArgument,
                         ::testing::Values(NestingCase{"100 levels", 100, true},
                                           NestingCase{"20000 levels", 20000, false}),
                         vemra::testing::RowName{});

struct TextCase {
  const char* name;
  const char* script;  // a JavaScript string literal
  const char* echoed;  // UTF-8
};

class LoneSurrogates : public ::testing::TestWithParam<TextCase> {};

// A text cut in the middle of a character pair still gets its answer.
TEST_P(LoneSurrogates, AreReadAsReplacementCharacters) {
  Json answer =
      invoke_from_page(Shell::get(), "test_echo", std::string("{text: ") + GetParam().script + "}");
  EXPECT_EQ(answer, (Json{{"ok", true}, {"value", {{"text", GetParam().echoed}}}}))
      << answer.dump();
}

// Each unpaired surrogate comes back as U+FFFD (EF BF BD in UTF-8), and a proper high-low pair
// comes back as its one four-byte character. In high_then_high_pair the first high unit has no low
// unit after it, so it alone is replaced. In the last row the JavaScript text is a backslash
// followed by plain letters, not a surrogate, so it returns unchanged.
INSTANTIATE_TEST_SUITE_P(
    Bridge, LoneSurrogates,
    ::testing::Values(
        TextCase{"high_alone", R"("\ud83c")", "\xEF\xBF\xBD"},
        TextCase{"low_alone", R"("\udf4e")", "\xEF\xBF\xBD"},
        TextCase{"high_at_the_end", R"("Casa Aurora \ud83c")", "Casa Aurora \xEF\xBF\xBD"},
        TextCase{"reversed_pair", R"("\udf4e\ud83c")", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        TextCase{"high_then_high_pair", R"("\ud83c\ud83c\udf4e")", "\xEF\xBF\xBD\xF0\x9F\x8D\x8E"},
        TextCase{"whole_pair", R"("\ud83c\udf4e")", "\xF0\x9F\x8D\x8E"},
        TextCase{"escaped_backslash_before_u", R"("\\ud83c")", "\\ud83c"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(PageMessages, AMessageOverTheSizeBoundIsRefusedWithAnError) {
  Shell& shell = Shell::get();
  // 2 * 1024 * 1024 'x' characters make 2097152 bytes, twice the 1048576 named in the error.
  Json big = invoke_from_page(shell, "test_echo", "{text: 'x'.repeat(2 * 1024 * 1024)}");
  EXPECT_EQ(big, (Json{{"ok", false},
                       {"error", "the message of command test_echo is larger than 1048576 bytes"}}))
      << big.dump().substr(0, 300);
  // Accented letters count as the bytes they take.
  Json accented = invoke_from_page(shell, "test_echo", "{text: 'ç'.repeat(600 * 1024)}");
  // 600 * 1024 = 614400 characters stay under 1048576 as a count, but 'ç' takes two UTF-8 bytes,
  // so the message is 1228800 bytes and must be refused.
  EXPECT_FALSE(accented["ok"]) << accented.dump().substr(0, 300);
  // The script closes invoke's parenthesis itself and chains .then, so the page returns only the
  // length rather than a megabyte of text; one million bytes plus the message wrapper stays under
  // the bound.
  Json near = invoke_from_page(shell, "test_echo",
                               "{text: 'x'.repeat(1000 * 1000)}).then((v) => v.text.length");
  EXPECT_EQ(near, (Json{{"ok", true}, {"value", 1000 * 1000}})) << near.dump().substr(0, 300);
}

// A frame inside the page that posts straight to the shell's message handler,
// past the page's bridge script.
constexpr const char* kFramePost = R"JS(
  let frame = document.getElementById("hostile");
  if (!frame) {
    frame = document.createElement("iframe");
    frame.id = "hostile";
    frame.src = "about:blank";
    document.body.appendChild(frame);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  const handler = frame.contentWindow.webkit.messageHandlers.tandem;
  for (const message of MESSAGES) handler.postMessage(JSON.stringify(message));
  return null;
)JS";

// Replaces the single "MESSAGES" (8 characters) in the script with `messages`, which is JavaScript
// source, not JSON.
Json post_from_frame(Shell& shell, const std::string& messages) {
  std::string body = kFramePost;
  body.replace(body.find("MESSAGES"), 8, messages);
  return shell.run(body);
}

TEST(HostileFrame, ItsCommandsDoNotRun) {
  Shell& shell = Shell::get();
  // A fresh load gives a page whose state earlier tests have not touched.
  shell.reload();
  recorded_calls().clear();
  ASSERT_TRUE(post_from_frame(shell, R"([{id: 1, cmd: "test_record", args: {from: "frame"}},
      {id: 2, cmd: "plugin:store|load", args: {path: "frame.dat"}}])")["ok"]);
  // Frame posts have no answer to wait for, so the loop is pumped for a while to give the shell
  // time to act on them before nothing is expected in the record.
  pump(std::chrono::milliseconds(300));
  EXPECT_TRUE(recorded_calls().empty()) << Json(recorded_calls()).dump();
  // The page's own bridge still works.
  ASSERT_TRUE(shell.invoke("test_record", Json{{"from", "page"}})["ok"]);
  EXPECT_EQ(Json(recorded_calls()), Json::parse(R"([{"from":"page"}])"));
}

TEST(HostileFrame, CannotAnswerThePagesPendingCalls) {
  Shell& shell = Shell::get();
  shell.reload();
  held_calls().clear();
  ASSERT_TRUE(
      shell.run("window.__later = bridge.invoke('test_later');"
                "window.__later.then((v) => { window.__settled = v; });"
                "return null;")["ok"]);
  // Waits until test_later is held on the native side, so the page has a pending call whose id the
  // frame can aim at.
  ASSERT_TRUE(wait_until([] { return !held_calls().empty(); }));
  // Every id the page may have used, each asking for an answer of the frame's choice.
  ASSERT_TRUE(post_from_frame(shell,
                              "Array.from({length: 50}, (_, i) => ({id: i + 1, cmd: 'test_echo', "
                              "args: 'spoofed'}))")["ok"]);
  pump(std::chrono::milliseconds(300));
  // `__settled` is still undefined, so no frame message reached the page's promise.
  EXPECT_EQ(shell.run("return window.__settled === undefined;")["value"], true);
  // Only the native answer to the held call may settle the promise, and the page must see its
  // value.
  held_calls().back()->resolve("genuine");
  EXPECT_EQ(shell.run("return await window.__later;")["value"], "genuine");
}

TEST(HostileFrame, CannotStartThePageAgain) {
  Shell& shell = Shell::get();
  shell.reload();
  ASSERT_TRUE(shell.run(R"JS(
    window.__pings = [];
    const handler = bridge.transformCallback((m) => window.__pings.push(m.payload));
    return await bridge.invoke("plugin:event|listen", {event: "test/ping", handler});
  )JS")["ok"]);
  // If the shell took this for a new start of the page, it would drop the listener set up above,
  // and the ping below would never arrive.
  ASSERT_TRUE(post_from_frame(shell, R"([{id: 0, cmd: "__page_started__"}])")["ok"]);
  pump(std::chrono::milliseconds(300));
  ASSERT_TRUE(shell.app().emit_to_all("test/ping", 1));
  EXPECT_TRUE(wait_until([&] { return shell.run("return window.__pings.length;")["value"] == 1; }))
      << "the page's listener was dropped";
}

TEST(PageAnswers, AnAnswerForAnotherPageLoadIsIgnoredByThePage) {
  Shell& shell = Shell::get();
  shell.reload();
  held_calls().clear();
  ASSERT_TRUE(
      shell.run("window.__later = bridge.invoke('test_later');"
                "window.__later.then((v) => { window.__settled = v; });"
                "return null;")["ok"]);
  ASSERT_TRUE(wait_until([] { return !held_calls().empty(); }));
  // An answer that left for an earlier load of the page while this one started.
  ASSERT_TRUE(
      shell.run("native.answer(JSON.stringify("
                "{page: 0, id: 1, ok: true, value: 'stale'})); return null;")["ok"]);
  pump(std::chrono::milliseconds(100));
  EXPECT_EQ(shell.run("return window.__settled === undefined;")["value"], true);
  held_calls().back()->resolve("fresh");
  EXPECT_EQ(shell.run("return await window.__later;")["value"], "fresh");
}

TEST(PageEvents, EventsSentOnTheMainLoopToABusyPageAllArriveInOrderWithoutAWord) {
  Shell& shell = Shell::get();
  shell.reload();
  ASSERT_TRUE(shell.run(R"JS(
    window.__flood = [];
    const handler = bridge.transformCallback((m) => window.__flood.push(m.payload.n));
    return await bridge.invoke("plugin:event|listen", {event: "test/flood", handler});
  )JS")["ok"]);
  constexpr int kEvents = 400;
  // Each event carries 64 KiB of filler, so the 400 events pile up more than 25 MiB while the page
  // is busy.
  const std::string filler(64 * 1024, 'f');
  // Captures standard error, which must stay empty: a flood of events may not make the shell print
  // a warning.
  vemra::testing::CapturedStderr captured;
  // The page is busy while the events come; the main loop cannot wait for it.
  auto busy =
      shell.start("const end = Date.now() + 1500; while (Date.now() < end) {} return null;");
  // The 200 ms lets the page enter its 1500 ms spin before any event is sent.
  pump(std::chrono::milliseconds(200));
  for (int n = 0; n < kEvents; ++n) {
    // Each emit must be accepted at once on the main loop while the page still spins.
    ASSERT_TRUE(shell.app().emit_to_all("test/flood", Json{{"n", n}, {"filler", filler}}));
  }
  ASSERT_TRUE(busy.result()["ok"]);
  // Waits until the last event (n = 399) has arrived, then checks the whole list for 0 to 399 with
  // no gap and no change of order.
  ASSERT_TRUE(wait_until([&] {
    return shell.run("return window.__flood[window.__flood.length - 1];")["value"] == kEvents - 1;
  }));
  Json received = shell.run("return window.__flood;")["value"];
  Json expected = Json::array();
  for (int n = 0; n < kEvents; ++n) expected.push_back(n);
  EXPECT_EQ(received, expected);
  EXPECT_EQ(captured.text(), "");
}

}  // namespace
}  // namespace bridge_test
