#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vemra::os {

// Whether a process whose executable file name, lower-cased, equals `name`
// (already lower case) runs on this machine. Any failure reads as false.
bool is_process_running(std::string_view name);

// The same question for several names at once, answered in their order by one
// walk of the process list that ends as soon as every name is found.
std::vector<bool> which_processes_run(std::span<const std::string_view> names);

// The executable file names of the running processes, as the system gives
// them (not lower-cased); empty when the list cannot be taken.
std::vector<std::string> running_process_names();

}  // namespace vemra::os
