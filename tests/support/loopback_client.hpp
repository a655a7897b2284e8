#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace vemra::testing {

// A plain TCP client on 127.0.0.1 that writes raw bytes and reads raw answers.
// A read gives up after ten seconds without data.
class LoopbackClient {
 public:
  explicit LoopbackClient(int port);
  ~LoopbackClient();
  LoopbackClient(const LoopbackClient&) = delete;
  LoopbackClient& operator=(const LoopbackClient&) = delete;

  bool connected() const { return connected_; }

  void send_bytes(const std::string& bytes);

  // Reads until `marker` has arrived (or the peer closes, or a read times out).
  std::string read_until(const std::string& marker);

  // Reads until the peer closes the connection.
  std::string read_to_end();

  // Whether a read met the peer's end of the connection (not a time-out).
  bool closed_by_peer() const { return closed_by_peer_; }

 private:
  bool read_some();

  std::intptr_t socket_;
  bool connected_ = false;
  bool closed_by_peer_ = false;
  std::string buffer_;
};

// The status code of the first status line in an answer, or 0.
int status_of(const std::string& answer);

}  // namespace vemra::testing
