#include "os/file_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "os/system_error.hpp"

namespace vemra::os {

Result<std::optional<std::string>> read_regular_file(const std::filesystem::path& path) {
  // Not blocking: a named pipe in the file's place must not hang the reader.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::optional<std::string>();
    if (errno == ELOOP) return Error{path.string() + " is a link, which is not followed"};
    return Error{"cannot read " + path.string() + ": " + system_error_text(errno)};
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return Error{path.string() + " is not a regular file"};
  }
  std::string content;
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      ::close(fd);
      return Error{"cannot read " + path.string() + ": " + system_error_text(error)};
    }
    if (got == 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return std::optional<std::string>(std::move(content));
}

}  // namespace vemra::os
