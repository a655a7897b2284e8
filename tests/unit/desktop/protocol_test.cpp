#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desktop/bridge_protocol.hpp"
#include "desktop/core/core_groups.hpp"
#include "desktop/json_text.hpp"
#include "desktop/page_listeners.hpp"
#include "desktop/page_outbox.hpp"
#include "support/row_name.hpp"

namespace vemra::desktop {
namespace {

TEST(PageMessage, ReadsKeyPageIdCommandAndArguments) {
  auto message = parse_page_message(
      page_message_text("k3y", "load-1", 7, "plugin:store|get", Json{{"rid", 1}, {"key", "k"}}));
  ASSERT_TRUE(message);
  EXPECT_EQ(message->key, "k3y");
  EXPECT_EQ(message->page, "load-1");
  EXPECT_EQ(message->id, 7);
  EXPECT_EQ(message->command, "plugin:store|get");
  ASSERT_TRUE(message->args);
  EXPECT_EQ(message->args.value()["key"], "k");
  auto without_args = parse_page_message(R"({"key":"k","page":"p","id":1,"cmd":"show_panel"})");
  ASSERT_TRUE(without_args);
  EXPECT_EQ(without_args->args.value(), Json::object());
}

struct UnreadableCase {
  const char* name;
  const char* text;
};

class UnreadableHead : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableHead, IsNotAnswered) {
  const char* text = GetParam().text;
  EXPECT_FALSE(parse_page_message(text)) << text;
}

INSTANTIATE_TEST_SUITE_P(
    PageMessage, UnreadableHead,
    ::testing::Values(UnreadableCase{"empty", ""}, UnreadableCase{"array", "[]"},
                      UnreadableCase{"cut object", "{"}, UnreadableCase{"no id", R"({"cmd":"x"})"},
                      UnreadableCase{"id a text", R"({"id":"1","cmd":"x"})"},
                      UnreadableCase{"command a number", R"({"id":1,"cmd":3})"},
                      UnreadableCase{"id a fraction", R"({"id":1.5,"cmd":"x"})"},
                      UnreadableCase{"nested value in the head", R"({"id":1,"cmd":"x","k":[[]]})"}),
    vemra::testing::RowName{});

struct ArgumentsCase {
  const char* name;
  std::string args;
  std::optional<Json> read;
  std::string error;
};

class PageArguments : public ::testing::TestWithParam<ArgumentsCase> {};

const std::string kHead = R"({"key":"k","page":"p","id":1,"cmd":"c"})";

// A call whose head is readable is answered, with its arguments or with why not.
TEST_P(PageArguments, TheReaderCannotTakeBecomeTheCallsError) {
  const ArgumentsCase& c = GetParam();
  auto message = parse_page_message(kHead + "\n" + c.args);
  ASSERT_TRUE(message) << c.name;
  if (c.read) {
    ASSERT_TRUE(message->args) << c.name << ": " << message->args.error().message;
    EXPECT_EQ(message->args.value(), *c.read) << c.name;
  } else {
    ASSERT_FALSE(message->args) << c.name;
    EXPECT_EQ(message->args.error().message, c.error) << c.name;
  }
}

const std::string kDeep = std::string(127, '[') + std::string(127, ']');
const std::string kLongest(MAX_PAGE_MESSAGE_BYTES - kHead.size() - 3, 'x');

const ArgumentsCase kArgumentsCases[] = {
    {"127 levels", kDeep, Json::parse(kDeep), ""},
    {"128 levels", "[" + kDeep + "]", std::nullopt,
     "a page message may nest arrays and objects at most 127 deep"},
    {"brackets inside a text", R"({"t":")" + std::string(300, '[') + R"("})",
     Json{{"t", std::string(300, '[')}}, ""},
    {"not JSON", "{", std::nullopt, "the arguments of command c are not JSON"},
    {"null", "null", Json::object(), ""},
    {"just under the size bound", Json(kLongest).dump(), Json(kLongest), ""},
    {"over the size bound", Json(kLongest + "x").dump(), std::nullopt,
     "the message of command c is larger than 1048576 bytes"},
};

INSTANTIATE_TEST_SUITE_P(PageMessage, PageArguments, ::testing::ValuesIn(kArgumentsCases),
                         vemra::testing::RowName{});

struct RepairCase {
  const char* name;
  const char* text;
  const char* repaired;
};

class LoneSurrogate : public ::testing::TestWithParam<RepairCase> {};

TEST_P(LoneSurrogate, EscapesBecomeReplacementCharacters) {
  const RepairCase& c = GetParam();
  auto repaired = repair_json_text(c.text, MAX_PAGE_MESSAGE_NESTING);
  ASSERT_TRUE(repaired) << c.text;
  EXPECT_EQ(repaired.value(), c.repaired) << c.text;
  EXPECT_FALSE(Json::parse(repaired.value(), nullptr, false).is_discarded()) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    JsonText, LoneSurrogate,
    ::testing::Values(RepairCase{"high alone", R"(["\ud83c"])", R"(["\ufffd"])"},
                      RepairCase{"low alone in upper case", R"(["\uDF4E"])", R"(["\ufffd"])"},
                      RepairCase{"high before a pair", R"(["a\ud83c\ud83c\udf4e"])",
                                 R"(["a\ufffd\ud83c\udf4e"])"},
                      RepairCase{"low then high", R"(["\udf4e\ud83c"])", R"(["\ufffd\ufffd"])"},
                      RepairCase{"a pair is kept", R"(["\ud83c\udf4e"])", R"(["\ud83c\udf4e"])"},
                      RepairCase{"escaped backslash is no escape", R"(["\\ud83c"])",
                                 R"(["\\ud83c"])"},
                      RepairCase{"high before an escape", R"(["\ud83c\n"])", R"(["\ufffd\n"])"},
                      RepairCase{"in a key", R"({"\ud83c": 1})", R"({"\ufffd": 1})"},
                      RepairCase{"other escapes are kept", R"(["\u00e7"])", R"(["\u00e7"])"}),
    vemra::testing::RowName{});

// Built with append: GCC 12 at -O3 reports a false -Wrestrict for "literal" + std::string.
std::string numbered(char prefix, int n) {
  std::string text(1, prefix);
  text.append(std::to_string(n));
  return text;
}

// A page that runs its calls only when the test says so.
struct SlowPage {
  std::vector<std::string> sent;
  std::deque<std::function<void()>> unfinished;
  PageOutbox::Sender sender() {
    return [this](const std::string&, const std::string& text, std::function<void()> done) {
      sent.push_back(text);
      unfinished.push_back(std::move(done));
    };
  }
  void finish_all() {
    while (!unfinished.empty()) {
      auto done = std::move(unfinished.front());
      unfinished.pop_front();
      done();
    }
  }
};

TEST(PageOutbox, KeepsAFewCallsInFlightAndSendsEveryOtherOneLaterInOrderExactlyOnce) {
  SlowPage page;
  PageOutbox outbox(page.sender());
  std::vector<std::weak_ptr<const void>> holds;
  outbox.send_answer("answer", "a0");
  for (int n = 0; n < 2000; ++n) {
    auto hold = std::make_shared<int>(n);
    holds.push_back(hold);
    outbox.send_event("event", numbered('e', n), hold);
  }
  outbox.send_answer("answer", "a1");
  EXPECT_EQ(page.sent.size(), PageOutbox::MAX_IN_FLIGHT);
  EXPECT_FALSE(holds.front().expired()) << "an event holds its room until the page has run it";

  page.finish_all();
  std::vector<std::string> expected = {"a0"};
  for (int n = 0; n < 2000; ++n) expected.push_back(numbered('e', n));
  expected.push_back("a1");
  EXPECT_EQ(page.sent, expected);
  for (const auto& hold : holds) EXPECT_TRUE(hold.expired());
}

TEST(PageOutbox, APageThatGoesAwayLetsGoOfWhatWaitedForItAndOfTheCallsItNeverFinished) {
  SlowPage page;
  PageOutbox outbox(page.sender());
  std::vector<std::weak_ptr<const void>> holds;
  for (int n = 0; n < 20; ++n) {
    auto hold = std::make_shared<int>(n);
    holds.push_back(hold);
    outbox.send_event("event", numbered('e', n), hold);
  }
  auto stale = std::move(page.unfinished);
  page.unfinished.clear();
  outbox.clear();
  for (const auto& hold : holds) EXPECT_TRUE(hold.expired());

  // The next page gets its calls at once, whatever the one before left unfinished.
  page.sent.clear();
  for (int n = 0; n < 10; ++n) outbox.send_event("event", numbered('f', n));
  EXPECT_EQ(page.sent.size(), PageOutbox::MAX_IN_FLIGHT);
  for (auto& done : stale) done();  // late, from the page that has gone
  EXPECT_EQ(page.sent.size(), PageOutbox::MAX_IN_FLIGHT);
  page.finish_all();
  EXPECT_EQ(page.sent.size(), 10u);
  EXPECT_EQ(page.sent.back(), "f9");
}

TEST(PageAnswers, AreJsonTextsEvenForHostileOrBrokenText) {
  std::string answer =
      answer_message("p", 3, true, Json("</script><script>alert(1)</script>\u2028"));
  EXPECT_EQ(Json::parse(answer)["value"], "</script><script>alert(1)</script>\u2028");
  std::string broken = answer_message("p", 4, false, Json(std::string("bad \xff byte")));
  Json parsed = Json::parse(broken);
  EXPECT_EQ(parsed["ok"], false);
  EXPECT_EQ(parsed["value"], "bad \xEF\xBF\xBD byte");
  Json event = Json::parse(event_message(9, "vemra://navigate", 2, "settings"));
  EXPECT_EQ(
      event,
      Json::parse(
          R"({"handler":9,"message":{"event":"vemra://navigate","id":2,"payload":"settings"}})"));
}

TEST(PageListeners, DeliverOnlyWhatEachPageRegistered) {
  PageListeners listeners;
  auto a = listeners.add("panel", "vemra://idle-event", 1);
  listeners.add("other", "vemra://idle-event", 5);
  listeners.add("panel", "vemra://navigate", 2);
  EXPECT_EQ(listeners.for_event("vemra://idle-event").size(), 2u);
  listeners.remove("other", "vemra://idle-event", a);  // not that page's listener
  EXPECT_EQ(listeners.for_event("vemra://idle-event").size(), 2u);
  listeners.remove("panel", "vemra://idle-event", a);
  EXPECT_EQ(listeners.for_event("vemra://idle-event").size(), 1u);
  listeners.clear_page("panel");
  EXPECT_TRUE(listeners.for_event("vemra://navigate").empty());
}

TEST(EventNames, AcceptTheShellsCharactersOnly) {
  EXPECT_TRUE(core::valid_event_name("vemra://revit-event"));
  EXPECT_TRUE(core::valid_event_name("a_b:c/d-1"));
  EXPECT_FALSE(core::valid_event_name(""));
  EXPECT_FALSE(core::valid_event_name("a b"));
  EXPECT_FALSE(core::valid_event_name("a.b"));
}

}  // namespace
}  // namespace vemra::desktop
