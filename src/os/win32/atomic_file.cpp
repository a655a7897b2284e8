#include "os/atomic_file.hpp"

#include <windows.h>

#include <atomic>
#include <string>

#include "os/atomic_file_names.hpp"

namespace vemra::os {
namespace {

Error last_error(const std::string& what) {
  return Error{what + " (error " + std::to_string(GetLastError()) + ")"};
}

}  // namespace

std::filesystem::path::string_type temporary_file_prefix(const std::filesystem::path& file_name) {
  return file_name.native() + L".tmp-";
}

std::uint64_t current_process_id() {
  return GetCurrentProcessId();
}

bool process_may_be_running(std::uint64_t process_id) {
  if (process_id > MAXDWORD) return false;
  HANDLE process =
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(process_id));
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  DWORD code = 0;
  const bool ended = GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
  CloseHandle(process);
  return !ended;
}

Status sync_folder(const std::filesystem::path&) {
  return {};
}

Status create_folder_durably(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return Error{"cannot create " + folder.string() + ": " + ec.message()};
  return {};
}

Status replace_file_atomically(const std::filesystem::path& path, std::string_view content) {
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path temporary =
      temporary_file_of(path, current_process_id(), counter.fetch_add(1));
  HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return last_error("cannot create " + temporary.string());
  Status status;
  while (status && !content.empty()) {
    DWORD written = 0;
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size(), 1u << 30));
    if (!WriteFile(file, content.data(), chunk, &written, nullptr)) {
      status = last_error("cannot write " + temporary.string());
    }
    content.remove_prefix(written);
  }
  if (status && !FlushFileBuffers(file)) status = last_error("cannot sync " + temporary.string());
  CloseHandle(file);
  if (status && !MoveFileExW(temporary.c_str(), path.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    status = last_error("cannot replace " + path.string());
  }
  if (!status) DeleteFileW(temporary.c_str());
  return status;
}

}  // namespace vemra::os
