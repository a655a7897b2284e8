#include "os/linux/proc_image_name.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <string_view>

#include "os/foreground_window.hpp"

namespace vemra::os::linux_proc {
namespace {

// "PID/NAME" below /proc: a process id has at most 10 digits.
using EntryPath = std::array<char, 32>;

bool entry_path(EntryPath& path, const char* pid_text, const char* name) {
  const int length = std::snprintf(path.data(), path.size(), "%s/%s", pid_text, name);
  return length > 0 && static_cast<std::size_t>(length) < path.size();
}

std::optional<std::string> read_small_file(int proc_fd, const char* pid_text, const char* name) {
  EntryPath path{};
  if (!entry_path(path, pid_text, name)) return std::nullopt;
  const int fd = openat(proc_fd, path.data(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::array<char, 4096> buffer{};
  const ssize_t length = read(fd, buffer.data(), buffer.size());
  close(fd);
  if (length < 0) return std::nullopt;
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::optional<std::string> non_empty(std::string_view name) {
  if (name.empty()) return std::nullopt;
  return std::string(name);
}

std::optional<std::string> first_command_word(int proc_fd, const char* pid_text) {
  const auto cmdline = read_small_file(proc_fd, pid_text, "cmdline");
  if (!cmdline) return std::nullopt;
  return non_empty(path_file_name(std::string_view(*cmdline).substr(0, cmdline->find('\0'))));
}

std::optional<std::string> command_name(int proc_fd, const char* pid_text) {
  auto comm = read_small_file(proc_fd, pid_text, "comm");
  if (!comm) return std::nullopt;
  if (!comm->empty() && comm->back() == '\n') comm->pop_back();
  return non_empty(*comm);
}

}  // namespace

std::optional<std::string> process_image_name_at(int proc_fd, const char* pid_text) {
  EntryPath path{};
  if (!entry_path(path, pid_text, "exe")) return std::nullopt;
  std::array<char, 4096> target{};
  const ssize_t length = readlinkat(proc_fd, path.data(), target.data(), target.size());
  if (length > 0 && static_cast<std::size_t>(length) < target.size()) {
    std::string_view image(target.data(), static_cast<std::size_t>(length));
    // The kernel marks an executable that was replaced or removed since it started.
    constexpr std::string_view kDeleted = " (deleted)";
    if (image.ends_with(kDeleted)) image.remove_suffix(kDeleted.size());
    return non_empty(path_file_name(image));
  }
  // Only a link that exists but may not be read leaves a name to look for.
  if (length >= 0 || errno != EACCES) return std::nullopt;
  if (auto name = first_command_word(proc_fd, pid_text)) return name;
  return command_name(proc_fd, pid_text);
}

std::optional<std::string> process_image_name(long pid) {
  if (pid <= 0) return std::nullopt;
  const int proc_fd = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (proc_fd < 0) return std::nullopt;
  auto name = process_image_name_at(proc_fd, std::to_string(pid).c_str());
  close(proc_fd);
  return name;
}

}  // namespace vemra::os::linux_proc
