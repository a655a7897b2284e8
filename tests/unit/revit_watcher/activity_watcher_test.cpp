#include "revit_watcher/activity_watcher.hpp"

#include <gtest/gtest.h>

#include <set>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "revit_watcher/channels.hpp"
#include "support/fake_clock.hpp"
#include "support/row_name.hpp"

namespace vemra::revit_watcher {
namespace {

using namespace std::chrono;

// What the world looks like during one pass.
struct World {
  std::optional<std::uint64_t> idle_ms = 0;
  std::set<std::string> running;
  std::optional<os::ForegroundApp> front;
};

// One line per sent event: "channel event title-or-minutes".
class ScriptedWatcher {
 public:
  ScriptedWatcher()
      : watcher_(WatcherEnvironment{
            .sleep = [this](seconds s) { clock_.sleep(s); },
            .now = [this] { return clock_.now(); },
            .milliseconds_since_last_input = [this] { return world_.idle_ms; },
            .which_processes_run =
                [this](std::span<const std::string_view> names) {
                  walks_.emplace_back(names.begin(), names.end());
                  std::vector<bool> running;
                  for (const auto name : names) {
                    running.push_back(world_.running.count(std::string(name)) > 0);
                  }
                  return running;
                },
            .foreground_app = [this] { return world_.front; },
            .emit = [this](const std::string& channel, const desktop::Json& payload) -> Status {
              record(channel, payload);
              return Error{"the page is gone"};
            },
        }) {}

  std::vector<std::string> pass(World world) {
    world_ = std::move(world);
    sent_.clear();
    watcher_.run_pass();
    return sent_;
  }

  ActivityWatcher& watcher() { return watcher_; }
  // The names each process walk was asked about, one entry per walk.
  const std::vector<std::vector<std::string_view>>& walks() const { return walks_; }
  const std::vector<desktop::Json>& payloads() const { return payloads_; }

 private:
  void record(const std::string& channel, const desktop::Json& payload) {
    payloads_.push_back(payload);
    std::string line = channel == IDLE_EVENT_CHANNEL ? "idle " : "doc ";
    line += payload["event"].get<std::string>() + " ";
    line += channel == IDLE_EVENT_CHANNEL
                ? std::to_string(payload["idle_minutes"].get<std::uint64_t>())
                : payload["doc_title"].get<std::string>();
    sent_.push_back(line);
  }

  World world_;
  std::vector<std::string> sent_;
  std::vector<desktop::Json> payloads_;
  testing::FakeClock clock_;
  std::vector<std::vector<std::string_view>> walks_;
  ActivityWatcher watcher_;
};

os::ForegroundApp revit_with(std::string title) {
  return {"revit.exe", std::move(title)};
}
os::ForegroundApp sketchup_with(std::string title) {
  return {"sketchup.exe", std::move(title)};
}

constexpr std::uint64_t kMinute = 60000;

struct Step {
  World world;
  std::vector<std::string> expected;
};

struct Scenario {
  const char* name;
  std::vector<Step> steps;
};

const std::set<std::string> kBoth = {"revit.exe", "sketchup.exe"};

class WatcherScenario : public ::testing::TestWithParam<Scenario> {};

TEST_P(WatcherScenario, PassesFollowTheOrderIdleThenClosedThenInFront) {
  const Scenario& scenario = GetParam();
  ScriptedWatcher watcher;
  int pass = 0;
  for (const auto& step : scenario.steps) {
    EXPECT_EQ(watcher.pass(step.world), step.expected) << scenario.name << ", pass " << ++pass;
  }
}

const Scenario kScenarios[] = {
    {"input stopped an hour before the start",
     {{{60 * kMinute + 15000, {}, std::nullopt}, {"idle idle-detected 60"}}}},
    {"just under five minutes, then the next pass",
     {{{5 * kMinute - 100, {}, std::nullopt}, {}},
      {{5 * kMinute + 14900, {}, std::nullopt}, {"idle idle-detected 5"}}}},
    {"five minutes and 59.9 seconds count as five, six as six",
     {{{6 * kMinute - 100, {}, std::nullopt}, {"idle idle-detected 5"}},
      {{0, {}, std::nullopt}, {}},
      {{6 * kMinute, {}, std::nullopt}, {"idle idle-detected 6"}}}},
    {"thirty idle minutes give one report; input, then five more, the next",
     {{{5 * kMinute, {}, std::nullopt}, {"idle idle-detected 5"}},
      {{15 * kMinute, {}, std::nullopt}, {}},
      {{30 * kMinute, {}, std::nullopt}, {}},
      {{200, {}, std::nullopt}, {}},
      {{5 * kMinute, {}, std::nullopt}, {"idle idle-detected 5"}}}},
    {"a failed idle check changes nothing",
     {{{5 * kMinute, {}, std::nullopt}, {"idle idle-detected 5"}},
      {{std::nullopt, {}, std::nullopt}, {}},
      {{7 * kMinute, {}, std::nullopt}, {}},
      {{std::nullopt, {}, std::nullopt}, {}}}},
    {"same document for three passes, then another: no close for the first",
     {{{0, kBoth, revit_with("Editor - [Casa.rvt - 3D]")}, {"doc doc-changed Casa.rvt"}},
      {{0, kBoth, revit_with("Editor - [Casa.rvt - 3D]")}, {"doc doc-changed Casa.rvt"}},
      {{0, kBoth, revit_with("Editor - [Casa.rvt - 3D]")}, {"doc doc-changed Casa.rvt"}},
      {{0, kBoth, revit_with("Editor - [Obra.rvt - 3D]")}, {"doc doc-changed Obra.rvt"}},
      {{0, {}, std::nullopt}, {"doc doc-closed Obra.rvt"}},
      {{0, {}, std::nullopt}, {}}}},
    {"revit exits while sketchup is in front",
     {{{0, kBoth, revit_with("Casa.rvt - Editor")}, {"doc doc-changed Casa.rvt"}},
      {{0, {"sketchup.exe"}, sketchup_with("Casa.skp - Editor")},
       {"doc doc-closed Casa.rvt", "doc doc-changed Casa.skp"}}}},
    {"both remembered and both gone: revit's close first",
     {{{0, kBoth, sketchup_with("Casa.skp - Editor")}, {"doc doc-changed Casa.skp"}},
      {{0, kBoth, revit_with("Obra.rvt - Editor")}, {"doc doc-changed Obra.rvt"}},
      {{0, {}, std::nullopt}, {"doc doc-closed Obra.rvt", "doc doc-closed Casa.skp"}}}},
    {"a start page in front is reported whole and closes under that name",
     {{{0, kBoth, revit_with("Editor 2024 - [Início] ")},
       {"doc doc-changed Editor 2024 - [Início]"}},
      {{0, {}, std::nullopt}, {"doc doc-closed Editor 2024 - [Início]"}}}},
    {"only exact lower-case executable names count",
     {{{0, kBoth, os::ForegroundApp{"sketchup64.exe", "Casa.skp - Editor"}}, {}},
      {{0, kBoth, os::ForegroundApp{"revit.exe.old", "Casa.rvt - Editor"}}, {}},
      {{0, {}, std::nullopt}, {}}}},
    {"idle with revit in front: one report, then documents every pass",
     {{{5 * kMinute, kBoth, revit_with("Casa.rvt - Editor")},
       {"idle idle-detected 5", "doc doc-changed Casa.rvt"}},
      {{5 * kMinute + 15000, kBoth, revit_with("Casa.rvt - Editor")},
       {"doc doc-changed Casa.rvt"}}}},
    {"a failed snapshot closes everything remembered, then the tool in front is back",
     {{{0, kBoth, revit_with("Casa.rvt - Editor")}, {"doc doc-changed Casa.rvt"}},
      {{0, {}, revit_with("Casa.rvt - Editor")},
       {"doc doc-closed Casa.rvt", "doc doc-changed Casa.rvt"}}}},
    {"a tool that runs but never comes to the front sends nothing, not even when it exits",
     {{{0, kBoth, std::nullopt}, {}}, {{0, {}, std::nullopt}, {}}}},
};

INSTANTIATE_TEST_SUITE_P(ActivityWatcher, WatcherScenario, ::testing::ValuesIn(kScenarios),
                         vemra::testing::RowName{});

TEST(ActivityWatcher, RecordsCarryAllTheirMembersAndTheirOwnTimeStamps) {
  ScriptedWatcher watcher;
  watcher.pass({0, {"revit.exe"}, revit_with("Casa.rvt - Editor")});
  watcher.pass({5 * kMinute, {}, std::nullopt});
  const auto& payloads = watcher.payloads();
  ASSERT_EQ(payloads.size(), 3u);
  EXPECT_EQ(payloads[0].dump(), R"({"event":"doc-changed","doc_title":"Casa.rvt","doc_path":null,)"
                                R"("timestamp":"1970-01-01T00:00:00.001Z"})");
  EXPECT_EQ(payloads[1].dump(), R"({"event":"idle-detected","idle_minutes":5,)"
                                R"("timestamp":"1970-01-01T00:00:00.002Z"})");
  EXPECT_EQ(payloads[2].dump(), R"({"event":"doc-closed","doc_title":"Casa.rvt","doc_path":null,)"
                                R"("timestamp":"1970-01-01T00:00:00.003Z"})");
}

TEST(ActivityWatcher, StartsWithNothingRememberedAndActive) {
  ScriptedWatcher watcher;
  EXPECT_TRUE(watcher.watcher().last_doc_by_app().empty());
  EXPECT_FALSE(watcher.watcher().was_idle());
}

using Walks = std::vector<std::vector<std::string_view>>;

struct WalkCase {
  const char* name;
  std::vector<World> passes;
  Walks expected;
};

class ProcessWalks : public ::testing::TestWithParam<WalkCase> {};

TEST_P(ProcessWalks, OnceAPassAndOnlyForRememberedTools) {
  const WalkCase& c = GetParam();
  ScriptedWatcher watcher;
  for (const auto& world : c.passes) watcher.pass(world);
  EXPECT_EQ(watcher.walks(), c.expected) << c.name;
}

const WalkCase kWalkCases[] = {
    {"nothing remembered, tools running or not",
     {{0, {}, std::nullopt},
      {0, kBoth, std::nullopt},
      {0, kBoth, os::ForegroundApp{"notepad.exe", "Casa.rvt - Notas"}}},
     {}},
    {"the first pass with a tool in front walks nothing, the next asks for that tool",
     {{0, kBoth, revit_with("Casa.rvt - Editor")}, {0, kBoth, revit_with("Casa.rvt - Editor")}},
     {{"revit.exe"}}},
    {"both remembered: one walk asks for both, in table order",
     {{0, kBoth, sketchup_with("Casa.skp - Editor")},
      {0, kBoth, revit_with("Obra.rvt - Editor")},
      {0, kBoth, std::nullopt}},
     {{"sketchup.exe"}, {"revit.exe", "sketchup.exe"}}},
    {"a closed tool is forgotten and no longer looked for",
     {{0, kBoth, revit_with("Casa.rvt - Editor")}, {0, {}, std::nullopt}, {0, {}, std::nullopt}},
     {{"revit.exe"}}},
};

INSTANTIATE_TEST_SUITE_P(ActivityWatcher, ProcessWalks, ::testing::ValuesIn(kWalkCases),
                         vemra::testing::RowName{});

}  // namespace
}  // namespace vemra::revit_watcher

namespace vemra::revit_watcher {
namespace {

struct StopLoop {};

TEST(ActivityWatcher, SleepsFifteenSecondsBeforeEveryPassAndSurvivesAFailingPass) {
  std::vector<std::string> calls;
  int sleeps = 0;
  WatcherEnvironment environment{
      .sleep =
          [&](std::chrono::seconds duration) {
            calls.push_back("sleep " + std::to_string(duration.count()));
            if (++sleeps == 3) throw StopLoop{};
          },
      .now = [] { return std::chrono::system_clock::time_point{}; },
      .milliseconds_since_last_input = [&]() -> std::optional<std::uint64_t> {
        calls.push_back("idle");
        throw std::runtime_error("the display went away");
      },
      .which_processes_run =
          [](std::span<const std::string_view> names) { return std::vector<bool>(names.size()); },
      .foreground_app = [] { return std::optional<os::ForegroundApp>(); },
      .emit = [](const std::string&, const desktop::Json&) -> Status { return {}; },
  };
  ActivityWatcher watcher(environment);
  EXPECT_EQ(watcher.failed_passes(), 0u);
  EXPECT_THROW(watcher.run_forever(), StopLoop);
  EXPECT_EQ(calls, (std::vector<std::string>{"sleep 15", "idle", "sleep 15", "idle", "sleep 15"}));
  EXPECT_EQ(watcher.failed_passes(), 2u);
}

TEST(ActivityWatcher, CountsNoFailureForPassesThatSucceed) {
  int sleeps = 0;
  WatcherEnvironment environment{
      .sleep =
          [&](std::chrono::seconds) {
            if (++sleeps == 4) throw StopLoop{};
          },
      .now = [] { return std::chrono::system_clock::time_point{}; },
      .milliseconds_since_last_input = [] { return std::optional<std::uint64_t>(0); },
      .which_processes_run =
          [](std::span<const std::string_view> names) { return std::vector<bool>(names.size()); },
      .foreground_app = [] { return std::optional<os::ForegroundApp>(); },
      .emit = [](const std::string&, const desktop::Json&) -> Status { return {}; },
  };
  ActivityWatcher watcher(environment);
  EXPECT_THROW(watcher.run_forever(), StopLoop);
  EXPECT_EQ(watcher.failed_passes(), 0u);
}

}  // namespace
}  // namespace vemra::revit_watcher
