#include "os/socket_wait.hpp"

#include <winsock2.h>

#include <vector>

namespace vemra::os {

bool wait_until_readable(std::span<SocketWait> sockets, int timeout_ms) {
  std::vector<WSAPOLLFD> fds;
  fds.reserve(sockets.size());
  for (const auto& wait : sockets) {
    fds.push_back(WSAPOLLFD{static_cast<SOCKET>(wait.socket), POLLRDNORM, 0});
  }
  if (WSAPoll(fds.data(), static_cast<ULONG>(fds.size()), timeout_ms) == SOCKET_ERROR) return false;
  for (std::size_t i = 0; i < fds.size(); ++i) {
    sockets[i].readable = (fds[i].revents & (POLLRDNORM | POLLHUP)) != 0;
    sockets[i].failed = (fds[i].revents & (POLLERR | POLLNVAL)) != 0;
  }
  return true;
}

}  // namespace vemra::os
