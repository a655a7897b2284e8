#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vemra::revit_watcher {

// A connection whose request head has come in: the bytes read so far (the head
// and whatever of the body came with it). A head that outgrew the bound comes
// cut off, and nothing more is read from its connection.
struct ArrivedRequest {
  socket_t sock = INVALID_SOCKET;
  std::string bytes;
  bool whole_head = true;
};

struct HeadLimits {
  // From the connection's acceptance to the head's last byte.
  std::chrono::milliseconds deadline{10000};
  // Connections still sending their heads; a new one beyond this closes the
  // one that has been idle longest.
  std::size_t max_waiting = 64;
  // Arrived requests not yet taken; while this many wait, no connection is
  // accepted (they wait in the listen backlog).
  std::size_t max_arrived = 64;
  std::size_t max_head_bytes = std::size_t{64} << 10;
};

// Accepts the connections of a listening socket and reads their request heads
// side by side on a thread of its own, so a slow or silent client holds back
// nobody else; the requests come out of next() in the order their heads
// completed. Owns every connection until it hands it out.
class RequestHeads {
 public:
  RequestHeads(socket_t listener, HeadLimits limits);
  ~RequestHeads();
  RequestHeads(const RequestHeads&) = delete;
  RequestHeads& operator=(const RequestHeads&) = delete;

  // Waits for the next request; nothing once stopped (or the listener failed).
  std::optional<ArrivedRequest> next();
  // From any thread.
  void stop();

 private:
  struct Waiting {
    socket_t sock;
    std::chrono::steady_clock::time_point deadline;
    std::chrono::steady_clock::time_point last_read;
    std::string bytes;
  };

  void run();
  // Reads what the connection has; true when it is done waiting here.
  bool read_from(Waiting& connection, std::chrono::steady_clock::time_point now);
  void accept_one(std::chrono::steady_clock::time_point now);
  void hand_out(Waiting& connection, bool whole_head);
  bool has_room_for_arrivals();
  void wake();

  const socket_t listener_;
  const HeadLimits limits_;
  socket_t wake_ = INVALID_SOCKET;  // a datagram to it wakes the thread
  std::vector<Waiting> waiting_;    // in the order accepted; the thread's alone

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<ArrivedRequest> arrived_;
  bool stopped_ = false;
  bool ended_ = false;  // the thread has left its loop

  std::thread thread_;
};

// The request as the server reads it: the bytes read with the head first, then
// the connection itself (for the body), with the server's time-outs.
class ArrivedStream final : public httplib::Stream {
 public:
  ArrivedStream(const ArrivedRequest& request, std::chrono::seconds read_timeout,
                std::chrono::seconds write_timeout);

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override;

 private:
  const ArrivedRequest& request_;
  std::size_t offset_ = 0;
  httplib::detail::SocketStream connection_;
};

}  // namespace vemra::revit_watcher
