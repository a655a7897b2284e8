#include "support/loopback_client.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace vemra::testing {

LoopbackClient::LoopbackClient(int port) : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int fd = static_cast<int>(socket_);
  connected_ = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  timeval timeout{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
}

LoopbackClient::~LoopbackClient() {
  close(static_cast<int>(socket_));
}

void LoopbackClient::send_bytes(const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n =
        ::send(static_cast<int>(socket_), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

bool LoopbackClient::read_some() {
  char chunk[4096];
  const ssize_t n = recv(static_cast<int>(socket_), chunk, sizeof chunk, 0);
  if (n <= 0) {
    closed_by_peer_ = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    return false;
  }
  buffer_.append(chunk, static_cast<std::size_t>(n));
  return true;
}

}  // namespace vemra::testing
