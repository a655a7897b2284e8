#include "os/socket_wait.hpp"

#include <poll.h>

#include <vector>

namespace vemra::os {

bool wait_until_readable(std::span<SocketWait> sockets, int timeout_ms) {
  std::vector<pollfd> fds;
  fds.reserve(sockets.size());
  for (const auto& wait : sockets) fds.push_back(pollfd{static_cast<int>(wait.socket), POLLIN, 0});
  if (::poll(fds.data(), fds.size(), timeout_ms) < 0) return false;
  for (std::size_t i = 0; i < fds.size(); ++i) {
    sockets[i].readable = (fds[i].revents & (POLLIN | POLLHUP)) != 0;
    sockets[i].failed = (fds[i].revents & (POLLERR | POLLNVAL)) != 0;
  }
  return true;
}

}  // namespace vemra::os
