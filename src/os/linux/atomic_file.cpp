#include "os/atomic_file.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <limits>
#include <string>

#include "os/atomic_file_names.hpp"
#include "os/system_error.hpp"

namespace vemra::os {
namespace {

Error errno_error(const std::string& what) {
  return Error{what + ": " + system_error_text(errno)};
}

Status write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno_error("cannot write");
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace

std::filesystem::path::string_type temporary_file_prefix(const std::filesystem::path& file_name) {
  return "." + file_name.native() + ".tmp-";
}

std::uint64_t current_process_id() {
  return static_cast<std::uint64_t>(::getpid());
}

bool process_may_be_running(std::uint64_t process_id) {
  if (process_id == 0 ||
      process_id > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max())) {
    return false;
  }
  return ::kill(static_cast<pid_t>(process_id), 0) == 0 || errno != ESRCH;
}

Status sync_folder(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno_error("cannot open " + folder.string());
  int rc = ::fsync(fd);
  int saved = errno;
  ::close(fd);
  errno = saved;
  if (rc != 0) return errno_error("cannot sync " + folder.string());
  return {};
}

Status create_folder_durably(const std::filesystem::path& folder) {
  std::error_code ec;
  if (folder.empty() || std::filesystem::is_directory(folder, ec)) return {};
  const std::filesystem::path parent = folder.parent_path();
  if (parent != folder) {
    Status made = create_folder_durably(parent);
    if (!made) return made;
  }
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return errno_error("cannot create " + folder.string());
  }
  return sync_folder(parent.empty() ? "." : parent);
}

Status replace_file_atomically(const std::filesystem::path& path, std::string_view content) {
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path temporary =
      temporary_file_of(path, current_process_id(), counter.fetch_add(1));
  const std::filesystem::path folder = temporary.parent_path();
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno_error("cannot create " + temporary.string());
  Status status = write_all(fd, content);
  if (status && ::fsync(fd) != 0) status = errno_error("cannot sync " + temporary.string());
  if (::close(fd) != 0 && status) status = errno_error("cannot close " + temporary.string());
  if (status && ::rename(temporary.c_str(), path.c_str()) != 0) {
    status = errno_error("cannot replace " + path.string());
  }
  if (!status) {
    ::unlink(temporary.c_str());
    return status;
  }
  return sync_folder(folder);
}

}  // namespace vemra::os
