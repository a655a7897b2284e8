#include "os/process_launch.hpp"

#include <windows.h>

#include <string>

namespace vemra::os {

Status start_detached(const std::filesystem::path& executable) {
  std::wstring command_line = L"\"" + executable.wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(executable.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                      DETACHED_PROCESS, nullptr, nullptr, &startup, &process)) {
    return Error{"cannot start " + executable.string() + " (error " +
                 std::to_string(GetLastError()) + ")"};
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return {};
}

}  // namespace vemra::os
