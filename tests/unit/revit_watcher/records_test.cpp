#include "revit_watcher/records.hpp"

#include <gtest/gtest.h>

#include "revit_watcher/channels.hpp"
#include "support/row_name.hpp"

namespace vemra::revit_watcher {
namespace {

using namespace std::chrono;

system_clock::time_point at(sys_days day, milliseconds since_midnight) {
  return system_clock::time_point(day) + since_midnight;
}

struct StampCase {
  const char* name;
  system_clock::time_point time;
  std::string expected;
};

class UtcTimeStampOf : public ::testing::TestWithParam<StampCase> {};

TEST_P(UtcTimeStampOf, ThreeTruncatedFractionDigitsAndZ) {
  EXPECT_EQ(utc_time_stamp(GetParam().time), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    UtcTimeStamp, UtcTimeStampOf,
    ::testing::Values(StampCase{"whole seconds", at(2026y / 3 / 14, 9h + 26min + 53s),
                                "2026-03-14T09:26:53.000Z"},
                      StampCase{"microseconds truncated",
                                at(2026y / 3 / 14, 9h + 26min + 53s + 999ms) + microseconds(900),
                                "2026-03-14T09:26:53.999Z"},
                      StampCase{"leap day", at(2024y / 2 / 29, 23h + 59min + 59s + 7ms),
                                "2024-02-29T23:59:59.007Z"},
                      StampCase{"epoch", at(1970y / 1 / 1, 0ms), "1970-01-01T00:00:00.000Z"},
                      StampCase{"before the epoch", at(1969y / 12 / 31, 23h + 59min + 59s + 500ms),
                                "1969-12-31T23:59:59.500Z"}),
    vemra::testing::RowName{});

TEST(UtcTimeStamp, NowHasTheFixedLength) {
  EXPECT_EQ(utc_time_stamp(system_clock::now()).size(), 24u);
}

TEST(SerializeDocEvent, WritesTheFourMembersInOrderWithNullPath) {
  desktop::Json out;
  serialize_doc_event({"doc-changed", "Casa Nova.rvt", std::nullopt, "2026-03-14T09:26:53.000Z"},
                      out);
  EXPECT_EQ(out.dump(), R"({"event":"doc-changed","doc_title":"Casa Nova.rvt","doc_path":null,)"
                        R"("timestamp":"2026-03-14T09:26:53.000Z"})");
  serialize_doc_event({"doc-opened", "a", "C:\\obras\\a.rvt", "t"}, out);
  EXPECT_EQ(out.dump(), R"({"event":"doc-opened","doc_title":"a","doc_path":"C:\\obras\\a.rvt",)"
                        R"("timestamp":"t"})");
}

TEST(SerializeDocEvent, NamesWithQuotesBackslashesAndControlsRoundTrip) {
  const std::string name = "Casa \"A\"\\B\tC\x01\u00E9\U0001F600.rvt";
  desktop::Json out;
  serialize_doc_event({"doc-changed", name, std::nullopt, "t"}, out);
  const auto text = out.dump();
  EXPECT_NE(text.find(R"(Casa \"A\"\\B\tC\u0001)"), std::string::npos) << text;
  EXPECT_EQ(desktop::Json::parse(text)["doc_title"], name);
}

TEST(SerializeIdleEvent, WritesThreeMembersWithAPlainInteger) {
  desktop::Json out;
  serialize_idle_event({"idle-detected", 18446744073709551615ull, "t"}, out);
  EXPECT_EQ(out.dump(),
            R"({"event":"idle-detected","idle_minutes":18446744073709551615,"timestamp":"t"})");
}

TEST(SendEvents, UseTheirChannelsAndIgnoreAFailedSend) {
  std::vector<std::pair<std::string, std::string>> sent;
  const Emitter failing = [&](const std::string& channel, const desktop::Json& payload) -> Status {
    sent.emplace_back(channel, payload.dump());
    return Error{"no listeners"};
  };
  send_doc_event(failing, {"doc-closed", "Casa.rvt", std::nullopt, "t"});
  send_idle_event(failing, {"idle-detected", 5, "t"});
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].first, REVIT_EVENT_CHANNEL);
  EXPECT_EQ(sent[1].first, IDLE_EVENT_CHANNEL);
  EXPECT_EQ(sent[1].second, R"({"event":"idle-detected","idle_minutes":5,"timestamp":"t"})");
}

}  // namespace
}  // namespace vemra::revit_watcher
