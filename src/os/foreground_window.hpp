#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vemra::os {

struct ForegroundApp {
  std::string exe_name;      // executable file name of the window's process, lower case
  std::string window_title;  // the title exactly as read
  bool operator==(const ForegroundApp&) const = default;
};

// The program that owns the foreground window and the window's title; nothing
// when there is no such window, its process cannot be queried, or the name or
// the title is empty.
std::optional<ForegroundApp> foreground_app();

// The part of a path after its last "\" or "/" (the whole path when it has neither).
std::string_view path_file_name(std::string_view path);

}  // namespace vemra::os
