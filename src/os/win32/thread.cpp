#include "os/thread.hpp"

#include <windows.h>

#include <string>

namespace vemra::os {
namespace {

struct ThreadStart {
  std::wstring name;
  const std::function<void()>* body;
};

DWORD WINAPI thread_main(LPVOID arg) {
  auto* start = static_cast<ThreadStart*>(arg);
  using SetThreadDescriptionFn = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  if (HMODULE kernel = GetModuleHandleW(L"kernel32.dll")) {
    auto set_description = reinterpret_cast<SetThreadDescriptionFn>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription")));
    if (set_description != nullptr) set_description(GetCurrentThread(), start->name.c_str());
  }
  (*start->body)();
  return 0;
}

std::string last_error_text(DWORD code) {
  wchar_t* buffer = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
  std::string text;
  if (length > 0 && buffer != nullptr) {
    int bytes = WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(length), nullptr, 0,
                                    nullptr, nullptr);
    text.resize(static_cast<std::size_t>(bytes));
    WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(length), text.data(), bytes, nullptr,
                        nullptr);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  }
  if (buffer != nullptr) LocalFree(buffer);
  return text + " (os error " + std::to_string(code) + ")";
}

}  // namespace

Status spawn_named_thread_and_join(const std::string& name, std::size_t stack_bytes,
                                   const std::function<void()>& body) {
  ThreadStart start{std::wstring(name.begin(), name.end()), &body};
  HANDLE thread = CreateThread(nullptr, stack_bytes, thread_main, &start,
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) return Error{last_error_text(GetLastError())};
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return {};
}

std::string current_thread_name() {
  static const DWORD main_thread = GetCurrentThreadId();
  return GetCurrentThreadId() == main_thread ? "main" : "<unnamed>";
}

}  // namespace vemra::os
