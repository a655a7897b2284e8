#pragma once

#include <span>

#include "os/listen_socket.hpp"

namespace vemra::os {

// One socket to wait on, and what the wait found on it.
struct SocketWait {
  SocketHandle socket = 0;
  bool readable = false;  // data, a connection to accept, or the peer's end
  bool failed = false;    // an error on the socket, or a handle that is none
};

// Waits until one of the sockets can be read or `timeout_ms` has passed
// (negative: no limit), and notes on each what was found; false when the wait
// itself failed.
bool wait_until_readable(std::span<SocketWait> sockets, int timeout_ms);

}  // namespace vemra::os
