#include "support/tool_window.hpp"

#include <windows.h>

#include "os/win32/wide_text.hpp"

namespace vemra::testing {
namespace {

std::filesystem::path own_folder() {
  std::wstring path(MAX_PATH, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
  return std::filesystem::path(path).parent_path();
}

// One argument of a command line, quoted as the C runtime reads it back.
std::wstring quoted(const std::wstring& argument) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

}  // namespace

struct ToolWindow::Process {
  PROCESS_INFORMATION info{};
  bool started = false;
};

ToolWindow::ToolWindow(const std::string& file_name, const std::vector<std::string>& arguments)
    : folder_("vemra-tool"), process_(std::make_unique<Process>()) {
  const auto copy = folder_.path() / os::win32::widen(file_name);
  std::filesystem::copy_file(own_folder() / L"tool_window.exe", copy);
  std::wstring command = quoted(copy.wstring());
  for (const auto& argument : arguments) command += L" " + quoted(os::win32::widen(argument));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // Under Wine on a loaded machine a start right after another copy ended can
  // fail once; a few tries tell that from a program that cannot start.
  for (int attempt = 0; attempt < 5 && !process_->started; ++attempt) {
    if (attempt > 0) Sleep(200);
    process_->started = CreateProcessW(copy.c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                                       nullptr, nullptr, &startup, &process_->info) != 0;
  }
  if (process_->started) CloseHandle(process_->info.hThread);
}

ToolWindow::~ToolWindow() {
  stop();
}

bool ToolWindow::started() const {
  return process_->started;
}

void ToolWindow::stop() {
  if (!process_->started) return;
  TerminateProcess(process_->info.hProcess, 0);
  WaitForSingleObject(process_->info.hProcess, 10000);
  CloseHandle(process_->info.hProcess);
  process_->started = false;
}

}  // namespace vemra::testing
