#pragma once

#include <optional>
#include <string>

namespace vemra::os::linux_proc {

// The executable file name of a process: the file name of its image link
// (/proc/PID/exe). A kernel thread or a process that has ended has no image:
// nothing, and nothing more is read for it. A process whose link cannot be
// read (another user's) is named by the file name of its first command-line
// word, else by its command name.
std::optional<std::string> process_image_name(long pid);

// The same for the entry `pid_text` (a process id in decimal) of the folder
// /proc opened as `proc_fd`.
std::optional<std::string> process_image_name_at(int proc_fd, const char* pid_text);

}  // namespace vemra::os::linux_proc
