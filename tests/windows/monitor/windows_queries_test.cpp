/*
 * Tests foreground_app, is_process_running and milliseconds_since_last_input against real
 * processes. ToolWindow copies a helper window program under a chosen file name into a folder of
 * its own, starts it with arguments that set its title, and ends it and removes the copy on stop
 * or destruction. Foreground checks rely on the newly started window becoming the foreground one,
 * so they poll with eventually instead of checking once.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "os/foreground_window.hpp"
#include "os/input_idle.hpp"
#include "os/processes.hpp"

#include <windows.h>

namespace vemra::os {
namespace {

using namespace std::chrono_literals;

std::wstring own_folder() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  // The trailing separator is kept so a file name can be appended; with no separator, npos plus
  // one gives an empty folder.
  return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

// The window program copied under a given file name and started with a title.
class ToolWindow {
 public:
  ToolWindow(const std::wstring& file_name, const std::wstring& arguments) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // The process id keeps runs apart and counter_ keeps each instance's folder unique within one
    // run.
    folder_ = std::wstring(temp) + L"monitor-test-" + std::to_wstring(GetCurrentProcessId()) +
              L"-" + std::to_wstring(counter_++);
    CreateDirectoryW(folder_.c_str(), nullptr);
    path_ = folder_ + L"\\" + file_name;
    // Copying gives the process the chosen image name, which the queries then report.
    CopyFileW((own_folder() + L"monitor_window_app.exe").c_str(), path_.c_str(), FALSE);
    // The path is quoted because the temporary folder may contain blanks; CreateProcessW needs a
    // writable command line, hence data().
    std::wstring command = L"\"" + path_ + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    started_ = CreateProcessW(path_.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              nullptr, &startup, &process_) != 0;
    // Only the process handle is kept, so the thread handle is closed at once.
    if (started_) CloseHandle(process_.hThread);
  }
  ~ToolWindow() {
    // The process must be ended first, since Windows will not delete the file of a running
    // program.
    stop();
    DeleteFileW(path_.c_str());
    RemoveDirectoryW(folder_.c_str());
  }
  bool started() const { return started_; }
  // Guarded by started_, so a later call or the destructor does nothing; the wait of up to 10 s
  // lets the process actually go before callers check that it is gone.
  void stop() {
    if (!started_) return;
    TerminateProcess(process_.hProcess, 0);
    WaitForSingleObject(process_.hProcess, 10000);
    CloseHandle(process_.hProcess);
    started_ = false;
  }

 private:
  static inline int counter_ = 0;
  std::wstring folder_, path_;
  PROCESS_INFORMATION process_{};
  bool started_ = false;
};

// Polls every 100 ms for up to 15 s, then tries once more after the deadline.
template <class Condition>
bool eventually(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(100ms);
  }
  return condition();
}

TEST(WindowsQueries, StructureSizesAreThoseOfTheApi) {
  LASTINPUTINFO info{};
  // LASTINPUTINFO is a UINT size followed by a DWORD time, 8 bytes in all.
  EXPECT_EQ(sizeof info, 8u);
}

TEST(WindowsQueries, TheForegroundToolGivesItsLowerCaseImageNameAndItsTitle) {
  struct Case {
    const char* name;
    std::wstring file_name, arguments;
    ForegroundApp expected;
  } const cases[] = {
      {"a revit-like title",
       L"Revit.exe",
       L"\"Editor 2024 - [Casa Nova.rvt - Planta 1]\"",
       {"revit.exe", "Editor 2024 - [Casa Nova.rvt - Planta 1]"}},
      {"accents and upper case",
       L"SKETCHUP.EXE",
       L"\"Início - Edição.skp\"",
       {"sketchup.exe", "Início - Edição.skp"}},
      {"an unpaired surrogate",
       L"revit.exe",
       L"Casa --lone-surrogate",
       {"revit.exe", "Casa\uFFFD.rvt"}},
  };
  for (const auto& c : cases) {
    ToolWindow tool(c.file_name, c.arguments);
    ASSERT_TRUE(tool.started()) << c.name;
    // On failure, what foreground_app last saw is printed, or "nothing".
    EXPECT_TRUE(eventually([&] { return foreground_app() == c.expected; }))
        << c.name << ": "
        << (foreground_app() ? foreground_app()->exe_name + " / " + foreground_app()->window_title
                             : std::string("nothing"));
  }
}

TEST(WindowsQueries, ProcessesAreFoundByTheirWholeFileNameInAnyCase) {
  // Checked before any tool starts, so a leftover process would show here.
  EXPECT_FALSE(is_process_running("revit.exe"));
  {
    ToolWindow tool(L"REVIT.EXE", L"Casa.rvt");
    ASSERT_TRUE(tool.started());
    EXPECT_TRUE(is_process_running("revit.exe"));
    // Only the whole file name matches; a name without its extension or with a letter cut off does
    // not.
    EXPECT_FALSE(is_process_running("revit"));
    EXPECT_FALSE(is_process_running("evit.exe"));
    tool.stop();
    // stop() has waited for the process to end, so it must no longer be found.
    EXPECT_FALSE(is_process_running("revit.exe"));
  }
  ToolWindow backup(L"revit.exe.bak", L"x");
  ToolWindow prefixed(L"myrevit.exe", L"x");
  ASSERT_TRUE(backup.started() && prefixed.started());
  // Names that only contain "revit.exe" as a part do not count as that process.
  EXPECT_FALSE(is_process_running("revit.exe"));
  EXPECT_TRUE(is_process_running("myrevit.exe"));
}

TEST(WindowsQueries, IdleTimeIsReadFromTheLastInput) {
  const auto first = milliseconds_since_last_input();
  ASSERT_TRUE(first.has_value());
  std::this_thread::sleep_for(300ms);
  const auto second = milliseconds_since_last_input();
  ASSERT_TRUE(second.has_value());
  // Idle time only grows while no input arrives; input during the pause could reset it, so only
  // "not less" is checked.
  EXPECT_GE(*second, *first);
}

}  // namespace
}  // namespace vemra::os
