// Replacing a file's content on Windows (under Wine).
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "os/atomic_file.hpp"
#include "os/atomic_file_names.hpp"
#include "support/files.hpp"

namespace vemra::os {
namespace {

namespace fs = std::filesystem;

TEST(AtomicFile, CreatesThenReplacesAndLeavesNoTemporaryFile) {
  testing::TempFolder folder("vemra-atomic");
  const fs::path& dir = folder.path();
  fs::path file = dir / "session.dat";
  ASSERT_TRUE(replace_file_atomically(file, "{\"a\": 1}\n"));
  EXPECT_EQ(testing::read_text(file), "{\"a\": 1}\n");
  std::string big(200000, 'x');
  ASSERT_TRUE(replace_file_atomically(file, big));
  EXPECT_EQ(testing::read_text(file), big);
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 1);
  EXPECT_FALSE(replace_file_atomically(dir / "missing-folder" / "x.dat", "x"));
}

// A temporary file of a save is removed once its process has ended, and
// never while it runs (here a copy of this program held suspended).
TEST(AtomicFile, TheTemporaryFileOfARunningProcessIsKeptUntilItEnds) {
  testing::TempFolder folder("vemra-atomic");
  const fs::path file = folder.path() / "queue.dat";
  wchar_t self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_list_tests";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                             nullptr, nullptr, &startup, &process))
      << GetLastError();
  const fs::path running = temporary_file_of(file, process.dwProcessId, 0);
  const fs::path own = temporary_file_of(file, current_process_id(), 5);
  testing::write_text(running, "{");
  testing::write_text(own, "{");
  EXPECT_EQ(remove_stale_temporary_files(file), 1u);
  EXPECT_TRUE(fs::exists(running));
  EXPECT_FALSE(fs::exists(own));
  TerminateProcess(process.hProcess, 1);
  WaitForSingleObject(process.hProcess, 10000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_EQ(remove_stale_temporary_files(file), 1u);
  EXPECT_FALSE(fs::exists(running));
}

}  // namespace
}  // namespace vemra::os
