#include "os/file_read.hpp"

#include <windows.h>

namespace vemra::os {

Result<std::optional<std::string>> read_regular_file(const std::filesystem::path& path) {
  // The reparse point itself is opened, never what it points to.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return std::optional<std::string>();
    }
    return Error{"cannot read " + path.string() + " (error " + std::to_string(error) + ")"};
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(file, &information) ||
      (information.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) !=
          0 ||
      GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return Error{path.string() + " is not a regular file"};
  }
  std::string content;
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
      const DWORD error = GetLastError();
      CloseHandle(file);
      return Error{"cannot read " + path.string() + " (error " + std::to_string(error) + ")"};
    }
    if (got == 0) break;
    content.append(buffer, got);
  }
  CloseHandle(file);
  return std::optional<std::string>(std::move(content));
}

}  // namespace vemra::os
