#include "os/linux/proc_image_name.hpp"

#include <unistd.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string_view>

#include "os/foreground_window.hpp"

namespace vemra::os::linux_proc {
namespace {

std::optional<std::string> read_small_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text;
  std::array<char, 4096> buffer{};
  in.read(buffer.data(), buffer.size());
  text.assign(buffer.data(), static_cast<std::size_t>(in.gcount()));
  return text;
}

std::optional<std::string> executable_file_name(const std::string& dir) {
  std::array<char, 4096> target{};
  const ssize_t length = readlink((dir + "/exe").c_str(), target.data(), target.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return std::nullopt;
  std::string_view path(target.data(), static_cast<std::size_t>(length));
  // The kernel marks an executable that was replaced or removed since it started.
  constexpr std::string_view deleted = " (deleted)";
  if (path.ends_with(deleted)) path.remove_suffix(deleted.size());
  const auto name = path_file_name(path);
  if (name.empty()) return std::nullopt;
  return std::string(name);
}

std::optional<std::string> first_command_word(const std::string& dir) {
  auto cmdline = read_small_file(dir + "/cmdline");
  if (!cmdline) return std::nullopt;
  const auto word = std::string_view(*cmdline).substr(0, cmdline->find('\0'));
  const auto name = path_file_name(word);
  if (name.empty()) return std::nullopt;
  return std::string(name);
}

std::optional<std::string> command_name(const std::string& dir) {
  auto comm = read_small_file(dir + "/comm");
  if (!comm) return std::nullopt;
  if (!comm->empty() && comm->back() == '\n') comm->pop_back();
  if (comm->empty()) return std::nullopt;
  return comm;
}

}  // namespace

std::optional<std::string> process_image_name(long pid) {
  if (pid <= 0) return std::nullopt;
  const std::string dir = "/proc/" + std::to_string(pid);
  if (auto name = executable_file_name(dir)) return name;
  if (auto name = first_command_word(dir)) return name;
  return command_name(dir);
}

}  // namespace vemra::os::linux_proc
