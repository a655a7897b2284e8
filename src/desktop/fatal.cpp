#include "desktop/fatal.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "os/thread.hpp"

namespace vemra::desktop {

void write_failure_report(std::string_view message, std::source_location location) {
  std::string report = "thread '" + os::current_thread_name() + "' failed at " +
                       location.file_name() + ":" + std::to_string(location.line()) + ":" +
                       std::to_string(location.column()) + ":\n" + std::string(message) + "\n";
  std::fwrite(report.data(), 1, report.size(), stderr);
  std::fflush(stderr);
}

void fatal_error(std::string_view message, std::source_location location) {
  write_failure_report(message, location);
  exit_process(FATAL_EXIT_CODE);
}

void exit_process(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  // Detached monitor threads may still run: end without running destructors
  // under their feet.
  std::_Exit(code);
}

}  // namespace vemra::desktop
