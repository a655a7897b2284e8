#include "os/url_handler.hpp"

#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include "os/win32/wide_text.hpp"

namespace vemra::os {

Status open_with_default_handler(const std::string& url) {
  std::wstring wide = win32::widen(url);
  auto rc = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (rc <= 32) return Error{"cannot open " + url + " (error " + std::to_string(rc) + ")"};
  return {};
}

}  // namespace vemra::os
