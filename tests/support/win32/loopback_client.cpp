#include "support/loopback_client.hpp"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace vemra::testing {
namespace {

// Winsock is started once for the test program and left running.
void start_winsock() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
}

SOCKET handle(std::intptr_t socket) {
  return static_cast<SOCKET>(socket);
}

}  // namespace

LoopbackClient::LoopbackClient(int port)
    : socket_((start_winsock(), static_cast<std::intptr_t>(::socket(AF_INET, SOCK_STREAM, 0)))) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  connected_ = connect(handle(socket_), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  DWORD timeout = 10000;
  setsockopt(handle(socket_), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
             sizeof timeout);
}

LoopbackClient::~LoopbackClient() {
  closesocket(handle(socket_));
}

void LoopbackClient::send_bytes(const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const int n =
        ::send(handle(socket_), bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

bool LoopbackClient::read_some() {
  char chunk[4096];
  const int n = recv(handle(socket_), chunk, sizeof chunk, 0);
  if (n <= 0) {
    closed_by_peer_ = n == 0 || WSAGetLastError() != WSAETIMEDOUT;
    return false;
  }
  buffer_.append(chunk, static_cast<std::size_t>(n));
  return true;
}

}  // namespace vemra::testing
