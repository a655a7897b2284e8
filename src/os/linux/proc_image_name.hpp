#pragma once

#include <optional>
#include <string>

namespace vemra::os::linux_proc {

// The executable file name of a process: the file name of /proc/PID/exe; for
// a process whose executable cannot be read (another user's, a kernel thread),
// the file name of its first command-line word, else its command name.
std::optional<std::string> process_image_name(long pid);

}  // namespace vemra::os::linux_proc
