#pragma once

#include <source_location>
#include <string_view>

namespace vemra::desktop {

// The exit code of every failed start-up.
inline constexpr int FATAL_EXIT_CODE = 101;

// Writes a failure report (thread, source location, message) to standard error.
void write_failure_report(std::string_view message,
                          std::source_location location = std::source_location::current());

// Writes the failure report and ends the process with FATAL_EXIT_CODE.
[[noreturn]] void fatal_error(std::string_view message,
                              std::source_location location = std::source_location::current());

// Ends the process at once with the given code, after flushing standard streams.
[[noreturn]] void exit_process(int code);

}  // namespace vemra::desktop
