// A program saving its store through the store service is killed with
// SIGKILL at random moments, over and over: each time the file must be the
// last document it saved or the one it was saving, whole, and open as it is.
// STORE_KILLS sets how many kills (100 unless set), STORE_KILL_SEED the seed.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "desktop/services/store_file.hpp"
#include "saved_document.hpp"
#include "support/files.hpp"
#include "support/linux/child_process.hpp"
#include "support/user_data.hpp"

namespace vemra::testing {
namespace {

namespace fs = std::filesystem;
using desktop::Json;

unsigned long from_environment(const char* name, unsigned long fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtoul(text, nullptr, 10) : fallback;
}

// The generation of the last "saved N" line in the saver's output.
long long last_saved(const fs::path& output) {
  std::ifstream in(output);
  long long last = -1;
  std::string word;
  long long generation = 0;
  while (in >> word >> generation) {
    if (word == "saved") last = generation;
  }
  return last;
}

class StoreKills : public ::testing::Test {
 protected:
  fs::path store_file() const { return data_.folder() / "session.dat"; }

  int temporary_files() const {
    int count = 0;
    if (!fs::exists(data_.folder())) return 0;
    for (const auto& entry : fs::directory_iterator(data_.folder())) {
      if (entry.path().filename().string().starts_with(".session.dat.tmp-")) ++count;
    }
    return count;
  }

  // Starts the saver, kills it after `delay` and gives the generation it
  // last reported saved (-1 for none).
  long long run_and_kill(std::chrono::microseconds delay) {
    const fs::path output = data_.folder().parent_path() / "saver-output.txt";
    SpawnOptions options;
    options.stdout_path = output.string();
    options.stderr_path = output.string() + ".err";
    const pid_t saver = spawn_process({VEMRA_STORE_SAVER, data_.identifier()}, options);
    std::this_thread::sleep_for(delay);
    kill(saver, SIGKILL);
    const auto ended = wait_for_exit(saver, std::chrono::seconds(10));
    EXPECT_TRUE(ended) << "the saver did not end when killed";
    const std::string errors = read_text(output.string() + ".err");
    EXPECT_TRUE(errors.empty()) << "the saver failed: " << errors;
    return last_saved(output);
  }

  // The generation of the store file's whole document, or a failure saying
  // what the file holds instead.
  ::testing::AssertionResult whole_generation(long long& generation) {
    if (!fs::exists(store_file())) {
      generation = 0;
      return ::testing::AssertionSuccess();
    }
    const std::string text = read_text(store_file());
    const Json document = Json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object() ||
        !document["generation"].is_number_integer()) {
      return ::testing::AssertionFailure()
             << "a torn file of " << text.size() << " bytes: " << text.substr(0, 80);
    }
    generation = document["generation"].get<long long>();
    if (document != saved_document(generation)) {
      return ::testing::AssertionFailure()
             << "generation " << generation << " with another generation's payload";
    }
    auto read = desktop::services::read_store_file(store_file());
    if (!read || read.value().moved_aside || read.value().document != document) {
      return ::testing::AssertionFailure() << "generation " << generation << " does not open";
    }
    return ::testing::AssertionSuccess();
  }

  // Kills the saver `kills` times; gives the temporary files left meanwhile.
  void kill_repeatedly(unsigned long kills, unsigned long seed) {
    std::mt19937 random(seed);
    // From before the store is open to several saves into the run.
    std::uniform_int_distribution<long> delay_us(0, 250000);
    long long previous = 0;
    for (unsigned long kill = 1; kill <= kills; ++kill) {
      const long long reported = run_and_kill(std::chrono::microseconds(delay_us(random)));
      long long on_disk = 0;
      ASSERT_TRUE(whole_generation(on_disk)) << "after kill " << kill << " (seed " << seed << ")";
      // What a save answered stays; only the save under way may be lost.
      const long long kept = std::max(previous, reported);
      ASSERT_GE(on_disk, kept) << "a saved document lost at kill " << kill << " (seed " << seed
                               << ")";
      ASSERT_LE(on_disk, kept + 1) << "at kill " << kill << " (seed " << seed << ")";
      if (on_disk > previous) ++changed_;
      previous = on_disk;
    }
    generations_ = previous;
  }

  PrivateUserData data_;
  int changed_ = 0;
  long long generations_ = 0;
};

TEST_F(StoreKills, EachKillLeavesTheOldOrTheNewWholeDocument) {
  const unsigned long kills = from_environment("STORE_KILLS", 100);
  const unsigned long seed = from_environment("STORE_KILL_SEED", std::random_device{}());
  kill_repeatedly(kills, seed);
  if (HasFatalFailure()) return;
  std::printf(
      "%lu kills during saves (seed %lu): %lld documents saved, %d kills after a new one, "
      "%d temporary files left behind, 0 torn files\n",
      kills, seed, generations_, changed_, temporary_files());
}

// What interrupted saves left is removed when the store is next opened.
TEST_F(StoreKills, OpeningTheStoreSweepsTemporaryFilesOfKilledSaves) {
  const unsigned long seed = from_environment("STORE_KILL_SEED", std::random_device{}());
  std::mt19937 random(seed);
  std::uniform_int_distribution<long> delay_us(50000, 250000);
  for (int attempt = 0; attempt < 300 && temporary_files() == 0; ++attempt) {
    run_and_kill(std::chrono::microseconds(delay_us(random)));
  }
  const int left = temporary_files();
  ASSERT_GT(left, 0) << "no kill fell inside a save in 300 attempts (seed " << seed << ")";
  const fs::path output = data_.folder().parent_path() / "opener-output.txt";
  SpawnOptions options;
  options.stdout_path = output.string();
  const pid_t opener = spawn_process({VEMRA_STORE_SAVER, data_.identifier(), "--open"}, options);
  ASSERT_EQ(wait_for_exit(opener, std::chrono::seconds(30)), 0) << read_text(output);
  EXPECT_EQ(temporary_files(), 0) << left << " temporary files of killed saves, still there after "
                                  << "the store was opened";
}

}  // namespace
}  // namespace vemra::testing
