#include "revit_watcher/request_heads.hpp"

#include <algorithm>
#include <cstring>

#include "os/socket_wait.hpp"

namespace vemra::revit_watcher {
namespace {

using Clock = std::chrono::steady_clock;

// A datagram socket on the loopback address that the thread polls beside the
// connections: a byte sent to it from any thread wakes the thread up.
socket_t open_wake_socket() {
  const socket_t sock = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (sock == INVALID_SOCKET) return sock;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    httplib::detail::close_socket(sock);
    return INVALID_SOCKET;
  }
  return sock;
}

void close_connection(socket_t sock) {
  httplib::detail::shutdown_socket(sock);
  httplib::detail::close_socket(sock);
}

int poll_timeout_ms(const std::vector<Clock::time_point>& deadlines, Clock::time_point now) {
  if (deadlines.empty()) return -1;
  const auto earliest = *std::min_element(deadlines.begin(), deadlines.end());
  if (earliest <= now) return 0;
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(earliest - now).count();
  return static_cast<int>(std::min<long long>(wait, 60000));
}

}  // namespace

RequestHeads::RequestHeads(socket_t listener, HeadLimits limits)
    : listener_(listener), limits_(limits), wake_(open_wake_socket()) {
  thread_ = std::thread([this] { run(); });
}

RequestHeads::~RequestHeads() {
  stop();
  if (thread_.joinable()) thread_.join();
  for (const auto& request : arrived_) close_connection(request.sock);
  if (wake_ != INVALID_SOCKET) httplib::detail::close_socket(wake_);
}

std::optional<ArrivedRequest> RequestHeads::next() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stopped_ || ended_ || !arrived_.empty(); });
  if (stopped_ || arrived_.empty()) return std::nullopt;
  const bool was_full = arrived_.size() >= limits_.max_arrived;
  ArrivedRequest request = std::move(arrived_.front());
  arrived_.pop_front();
  lock.unlock();
  if (was_full) wake();  // the thread may accept again
  return request;
}

void RequestHeads::stop() {
  {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
  wake();
}

void RequestHeads::wake() {
  if (wake_ == INVALID_SOCKET) return;
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (::getsockname(wake_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return;
  const char byte = 0;
  (void)::sendto(wake_, &byte, 1, 0, reinterpret_cast<const sockaddr*>(&address), length);
}

bool RequestHeads::has_room_for_arrivals() {
  const std::lock_guard lock(mutex_);
  return arrived_.size() < limits_.max_arrived;
}

void RequestHeads::run() {
  std::vector<os::SocketWait> fds;
  std::vector<Clock::time_point> deadlines;
  for (;;) {
    {
      const std::lock_guard lock(mutex_);
      if (stopped_) break;
    }
    const bool accepting = has_room_for_arrivals();
    fds.clear();
    deadlines.clear();
    const bool waking = wake_ != INVALID_SOCKET;
    const auto wait_on = [&](socket_t sock) {
      fds.push_back(os::SocketWait{.socket = static_cast<os::SocketHandle>(sock)});
    };
    if (waking) wait_on(wake_);
    const std::size_t listener_at = fds.size();
    if (accepting) wait_on(listener_);
    const std::size_t first_connection = fds.size();
    for (const auto& connection : waiting_) {
      wait_on(connection.sock);
      deadlines.push_back(connection.deadline);
    }

    int timeout = poll_timeout_ms(deadlines, Clock::now());
    // Without a wake-up socket, stopping and freed room are noticed by looking again.
    if (!waking && (timeout < 0 || timeout > 100)) timeout = 100;
    if (!os::wait_until_readable(fds, timeout)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    const auto now = Clock::now();
    if (waking && fds.front().readable) {
      char drained[16];
      (void)httplib::detail::read_socket(wake_, drained, sizeof drained, 0);
    }

    // In the order accepted, so that heads completing together keep that order.
    std::vector<bool> finished(waiting_.size(), false);
    for (std::size_t i = 0; i < waiting_.size(); ++i) {
      const auto& found = fds[first_connection + i];
      if (found.readable || found.failed) {
        finished[i] = read_from(waiting_[i], now);
      }
      if (!finished[i] && now >= waiting_[i].deadline) {
        close_connection(waiting_[i].sock);  // too slow: no request to answer
        finished[i] = true;
      }
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < waiting_.size(); ++i) {
      if (!finished[i]) waiting_[kept++] = std::move(waiting_[i]);
    }
    waiting_.resize(kept);

    if (accepting) {
      if (fds[listener_at].failed) break;
      if (fds[listener_at].readable) accept_one(now);
    }
  }
  for (const auto& connection : waiting_) close_connection(connection.sock);
  waiting_.clear();
  {
    const std::lock_guard lock(mutex_);
    ended_ = true;
  }
  changed_.notify_all();
}

bool RequestHeads::read_from(Waiting& connection, Clock::time_point now) {
  char buffer[4096];
  const ssize_t count = httplib::detail::read_socket(connection.sock, buffer, sizeof buffer, 0);
  if (count <= 0) {
    close_connection(connection.sock);  // gone before its head was whole
    return true;
  }
  // The blank line that ends the head may straddle two reads.
  const std::size_t search_from = connection.bytes.size() < 2 ? 0 : connection.bytes.size() - 2;
  connection.bytes.append(buffer, static_cast<std::size_t>(count));
  connection.last_read = now;
  if (connection.bytes.find("\n\r\n", search_from) != std::string::npos) {
    hand_out(connection, true);
    return true;
  }
  if (connection.bytes.size() > limits_.max_head_bytes) {
    hand_out(connection, false);
    return true;
  }
  return false;
}

void RequestHeads::accept_one(Clock::time_point now) {
  const socket_t sock = ::accept(listener_, nullptr, nullptr);
  if (sock == INVALID_SOCKET) {
    // Out of descriptors, or a connection reset before it was taken: the
    // backlog keeps the others.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return;
  }
  if (waiting_.size() >= limits_.max_waiting) {
    const auto idlest = std::min_element(
        waiting_.begin(), waiting_.end(),
        [](const Waiting& a, const Waiting& b) { return a.last_read < b.last_read; });
    close_connection(idlest->sock);
    waiting_.erase(idlest);
  }
  waiting_.push_back(Waiting{sock, now + limits_.deadline, now, {}});
}

void RequestHeads::hand_out(Waiting& connection, bool whole_head) {
  {
    const std::lock_guard lock(mutex_);
    arrived_.push_back(ArrivedRequest{connection.sock, std::move(connection.bytes), whole_head});
  }
  changed_.notify_one();
}

ArrivedStream::ArrivedStream(const ArrivedRequest& request, std::chrono::seconds read_timeout,
                             std::chrono::seconds write_timeout)
    : request_(request),
      connection_(request.sock, static_cast<time_t>(read_timeout.count()), 0,
                  static_cast<time_t>(write_timeout.count()), 0) {}

bool ArrivedStream::is_readable() const {
  if (offset_ < request_.bytes.size()) return true;
  return request_.whole_head && connection_.is_readable();
}

bool ArrivedStream::is_writable() const {
  return connection_.is_writable();
}

ssize_t ArrivedStream::read(char* ptr, size_t size) {
  if (offset_ < request_.bytes.size()) {
    const std::size_t count = std::min(size, request_.bytes.size() - offset_);
    std::memcpy(ptr, request_.bytes.data() + offset_, count);
    offset_ += count;
    return static_cast<ssize_t>(count);
  }
  // A head cut off at the bound ends here: the server answers what it has.
  if (!request_.whole_head) return 0;
  return connection_.read(ptr, size);
}

ssize_t ArrivedStream::write(const char* ptr, size_t size) {
  return connection_.write(ptr, size);
}

void ArrivedStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  connection_.get_remote_ip_and_port(ip, port);
}

void ArrivedStream::get_local_ip_and_port(std::string& ip, int& port) const {
  connection_.get_local_ip_and_port(ip, port);
}

socket_t ArrivedStream::socket() const {
  return request_.sock;
}

}  // namespace vemra::revit_watcher
