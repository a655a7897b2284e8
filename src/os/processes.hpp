#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vemra::os {

// Whether a process whose executable file name, lower-cased, equals `name`
// (already lower case) runs on this machine. Any failure reads as false.
bool is_process_running(std::string_view name);

// The executable file names of the running processes, as the system gives
// them (not lower-cased); empty when the list cannot be taken.
std::vector<std::string> running_process_names();

}  // namespace vemra::os
