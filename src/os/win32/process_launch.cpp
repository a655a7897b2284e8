#include "os/process_launch.hpp"

#include <windows.h>

#include <string>

#include "os/win32/wide_text.hpp"

namespace vemra::os {
namespace {

// One argument as the C runtime's parser reads it back: quoted when it holds
// a blank or a quote or is empty, with the backslashes before a quote (and
// before the closing quote) doubled.
void append_quoted(std::wstring& line, const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') backslashes = backslashes * 2 + 1;
    line.append(backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

}  // namespace

Status start_detached(const std::filesystem::path& executable) {
  return start_detached(executable, {});
}

Status start_detached(const std::filesystem::path& executable,
                      const std::vector<std::string>& arguments) {
  std::wstring command_line;
  append_quoted(command_line, executable.wstring());
  for (const auto& argument : arguments) {
    command_line += L' ';
    append_quoted(command_line, win32::widen(argument));
  }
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
