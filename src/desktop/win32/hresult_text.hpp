#pragma once

#include <windows.h>

#include <string>

namespace vemra::desktop::win32 {

// The system's text for a COM result, with its number: "The system cannot find
// the file specified. (os error 2)" for a Windows error, the hexadecimal code
// for any other that the system has no text for.
std::string hresult_text(HRESULT result);

}  // namespace vemra::desktop::win32
