#include "os/paths.hpp"

#include <shlobj.h>
#include <windows.h>

#include <system_error>

namespace vemra::os {

Result<std::filesystem::path> executable_path() {
  std::wstring buffer(32768, L'\0');
  DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (length == 0 || length >= buffer.size()) {
    return Error{"cannot find the executable (os error " + std::to_string(GetLastError()) + ")"};
  }
  buffer.resize(length);
  return std::filesystem::path(buffer);
}

Result<std::filesystem::path> user_data_dir(const std::string& identifier) {
  PWSTR roaming = nullptr;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &roaming))) {
    if (roaming != nullptr) CoTaskMemFree(roaming);
    return Error{"cannot find the application data folder"};
  }
  std::filesystem::path dir = std::filesystem::path(roaming) / identifier;
  CoTaskMemFree(roaming);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return Error{"cannot create " + dir.string() + ": " + ec.message()};
  return dir;
}

}  // namespace vemra::os
