#include "os/autostart.hpp"

#include <windows.h>

#include <array>

#include "os/win32/wide_text.hpp"

namespace vemra::os {
namespace {

constexpr const wchar_t* kRunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* kApprovedKey =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
// StartupApproved's 12-byte value: the first byte 2 marks the entry enabled.
constexpr std::array<BYTE, 12> kApprovedEnabled = {0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

Error registry_error(const std::string& what, LSTATUS code) {
  return Error{what + " (error " + std::to_string(code) + ")"};
}

Status set_value(const wchar_t* key_path, const std::wstring& name, DWORD type, const BYTE* data,
                 DWORD size) {
  HKEY key = nullptr;
  LSTATUS rc = RegCreateKeyExW(HKEY_CURRENT_USER, key_path, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                               &key, nullptr);
  if (rc != ERROR_SUCCESS) return registry_error("cannot open the start-up registry key", rc);
  rc = RegSetValueExW(key, name.c_str(), 0, type, data, size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return registry_error("cannot write the start-up registration", rc);
  return {};
}

Status delete_value(const wchar_t* key_path, const std::wstring& name) {
  HKEY key = nullptr;
  LSTATUS rc = RegOpenKeyExW(HKEY_CURRENT_USER, key_path, 0, KEY_SET_VALUE, &key);
  if (rc == ERROR_FILE_NOT_FOUND) return {};
  if (rc != ERROR_SUCCESS) return registry_error("cannot open the start-up registry key", rc);
  rc = RegDeleteValueW(key, name.c_str());
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) {
    return registry_error("cannot remove the start-up registration", rc);
  }
  return {};
}

}  // namespace

Status enable_start_at_login(const std::string& app_name, const std::filesystem::path& executable) {
  std::wstring name = win32::widen(app_name);
  std::wstring command = L"\"" + executable.wstring() + L"\"";
  Status status = set_value(kRunKey, name, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                            static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
  if (!status) return status;
  return set_value(kApprovedKey, name, REG_BINARY, kApprovedEnabled.data(),
                   static_cast<DWORD>(kApprovedEnabled.size()));
}

Status disable_start_at_login(const std::string& app_name) {
  std::wstring name = win32::widen(app_name);
  Status status = delete_value(kRunKey, name);
  if (!status) return status;
  return delete_value(kApprovedKey, name);
}

Result<bool> start_at_login_enabled(const std::string& app_name) {
  std::wstring name = win32::widen(app_name);
  LSTATUS rc = RegGetValueW(HKEY_CURRENT_USER, kRunKey, name.c_str(), RRF_RT_REG_SZ, nullptr,
                            nullptr, nullptr);
  if (rc == ERROR_FILE_NOT_FOUND) return false;
  if (rc != ERROR_SUCCESS) return registry_error("cannot read the start-up registration", rc);
  std::array<BYTE, 12> approved{};
  DWORD size = static_cast<DWORD>(approved.size());
  rc = RegGetValueW(HKEY_CURRENT_USER, kApprovedKey, name.c_str(), RRF_RT_REG_BINARY, nullptr,
                    approved.data(), &size);
  if (rc == ERROR_FILE_NOT_FOUND) return true;
  if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) {
    return registry_error("cannot read the start-up approval", rc);
  }
  // An odd first byte is the user's "disabled" in the start-up settings.
  return size > 0 && (approved[0] & 1) == 0;
}

}  // namespace vemra::os
