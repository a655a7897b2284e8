#pragma once

#include <string>

namespace vemra::os::win32 {

std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& utf16);

}  // namespace vemra::os::win32
