// A file replaced while the writing process is killed is always the old or
// the new document, never a torn one; the temporary files the killed saves
// leave are removed, and never the one of a save that still runs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

#include "desktop/services/store_file.hpp"
#include "os/atomic_file.hpp"
#include "support/files.hpp"

namespace vemra::desktop::services {
namespace {

Json document(char fill) {
  Json doc = Json::object();
  doc["session"] = std::string(300000, fill);
  doc["fill"] = std::string(1, fill);
  return doc;
}

std::size_t temporary_files(const std::filesystem::path& folder) {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    count += entry.path().filename().string().find(".tmp-") != std::string::npos ? 1 : 0;
  }
  return count;
}

TEST(AtomicSave, KilledWritersNeverLeaveATornFile) {
  testing::TempFolder dir;
  const auto path = dir.path() / "session.dat";
  const std::string old_text = store_file_text(document('a'));
  const std::string new_text = store_file_text(document('b'));
  ASSERT_TRUE(os::replace_file_atomically(path, old_text));

  std::mt19937 random(12345);
  std::uniform_int_distribution<int> delay_us(0, 8000);
  for (int round = 0; round < 60; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0;; ++i) (void)os::replace_file_atomically(path, i % 2 ? old_text : new_text);
    }
    usleep(static_cast<useconds_t>(delay_us(random)));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    std::string on_disk = testing::read_text(path);
    ASSERT_TRUE(on_disk == old_text || on_disk == new_text)
        << "round " << round << ": " << on_disk.size() << " bytes";
    auto read = read_store_file(path);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read.value().moved_aside);
  }
  const std::size_t left = temporary_files(dir.path());
  ASSERT_GT(left, 0u) << "no save was killed midway";
  EXPECT_EQ(os::remove_stale_temporary_files(path), left);
  EXPECT_EQ(temporary_files(dir.path()), 0u);
  const std::string on_disk = testing::read_text(path);
  EXPECT_TRUE(on_disk == old_text || on_disk == new_text);
}

TEST(AtomicSave, TheTemporaryFileOfARunningProcessIsKept) {
  testing::TempFolder dir;
  const auto path = dir.path() / "queue.dat";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    pause();
    _exit(0);
  }
  const auto temporary = os::temporary_file_of(path, static_cast<std::uint64_t>(child), 0);
  testing::write_text(temporary, "{");
  EXPECT_EQ(os::remove_stale_temporary_files(path), 0u);
  EXPECT_TRUE(std::filesystem::exists(temporary));
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(os::remove_stale_temporary_files(path), 1u);
  EXPECT_FALSE(std::filesystem::exists(temporary));
}

// Another copy of the program saving the same store while this one opens it.
TEST(AtomicSave, SavesOfAnotherProcessSucceedWhileItsStoreIsOpened) {
  testing::TempFolder dir;
  const auto path = dir.path() / "session.dat";
  const std::string text = store_file_text(document('c'));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    for (int i = 0; i < 200; ++i) {
      if (!os::replace_file_atomically(path, text)) _exit(1);
    }
    _exit(0);
  }
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) (void)os::remove_stale_temporary_files(path);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a save of the other process failed";
  EXPECT_EQ(testing::read_text(path), text);
}

}  // namespace
}  // namespace vemra::desktop::services
