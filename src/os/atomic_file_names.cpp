#include <optional>
#include <string>
#include <system_error>

#include "os/atomic_file.hpp"
#include "os/atomic_file_names.hpp"

namespace vemra::os {
namespace {

namespace fs = std::filesystem;
using Name = std::basic_string_view<fs::path::value_type>;

std::optional<std::uint64_t> number_of(Name digits) {
  if (digits.empty() || digits.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (const auto c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

// The writing process of `name` when it is a temporary file name beginning
// with `prefix`.
std::optional<std::uint64_t> writer_of(Name name, Name prefix) {
  if (!name.starts_with(prefix)) return std::nullopt;
  const Name rest = name.substr(prefix.size());
  const auto dash = rest.find('-');
  if (dash == Name::npos || !number_of(rest.substr(dash + 1))) return std::nullopt;
  return number_of(rest.substr(0, dash));
}

fs::path folder_of(const fs::path& path) {
  return path.parent_path().empty() ? fs::path(".") : path.parent_path();
}

}  // namespace

fs::path temporary_file_of(const fs::path& path, std::uint64_t process_id, std::uint64_t n) {
  fs::path name = temporary_file_prefix(path.filename());
  name += std::to_string(process_id) + "-" + std::to_string(n);
  return folder_of(path) / name;
}

bool is_temporary_file_name(std::string_view name) {
  constexpr std::string_view kMarker = ".tmp-";
  const auto at = name.rfind(kMarker);
  if (at == std::string_view::npos) return false;
  const fs::path whole(name);
  const std::string_view front = name.substr(0, at);
  // The file it would be the temporary of, with or without a leading dot.
  for (std::string_view file : {front, front.substr(front.empty() ? 0 : 1)}) {
    if (file.empty()) continue;
    if (writer_of(whole.native(), temporary_file_prefix(fs::path(file)))) return true;
  }
  return false;
}

std::size_t remove_stale_temporary_files(const fs::path& path) {
  const fs::path folder = folder_of(path);
  const fs::path::string_type prefix = temporary_file_prefix(path.filename());
  const std::uint64_t own = current_process_id();
  std::size_t removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const auto writer = writer_of(it->path().filename().native(), prefix);
    if (!writer || (*writer != own && process_may_be_running(*writer))) continue;
    std::error_code file_ec;
    if (!fs::is_regular_file(it->symlink_status(file_ec))) continue;
    if (fs::remove(it->path(), file_ec)) ++removed;
  }
  if (removed > 0) (void)sync_folder(folder);
  return removed;
}

}  // namespace vemra::os
