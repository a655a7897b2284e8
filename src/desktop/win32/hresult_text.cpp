/*
 * Turns a COM result into text. A Win32-facility result wraps a Windows error code, so 0x80070002
 * gives the system's text for code 2; any other result prints as "error" followed by eight hex
 * digits.
 */
#include "desktop/win32/hresult_text.hpp"

#include <cstdio>

#include "os/system_error.hpp"

namespace vemra::desktop::win32 {

std::string hresult_text(HRESULT result) {
  if (HRESULT_FACILITY(result) == FACILITY_WIN32) {
    return os::system_error_text(static_cast<int>(HRESULT_CODE(result)));
  }
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
  return std::string("error ") + code;
}

}  // namespace vemra::desktop::win32
