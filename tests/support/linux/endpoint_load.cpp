#include "support/endpoint_load.hpp"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <mutex>
#include <thread>

namespace vemra::testing {
namespace {

using Clock = std::chrono::steady_clock;

// One loopback connection with send and receive time-outs.
class Connection {
 public:
  Connection(int port, std::chrono::seconds limit) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const timeval timeout{static_cast<time_t>(limit.count()), 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~Connection() {
    if (fd_ >= 0) ::close(fd_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool connected() const { return connected_; }

  bool send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  // The status of the answer, read to its end, or 0 when none came in time.
  int status(Clock::time_point deadline) {
    std::string answer;
    char chunk[1024];
    while (Clock::now() < deadline) {
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) break;
      answer.append(chunk, static_cast<std::size_t>(n));
    }
    int code = 0;
    if (std::sscanf(answer.c_str(), "HTTP/1.%*d %d", &code) != 1) return 0;
    return code;
  }

  // Whether the peer has closed the connection (a read gives end of file or an error).
  bool closed_by_peer() {
    char byte = 0;
    const ssize_t n = ::recv(fd_, &byte, 1, MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
  }

  // Ends the connection with a reset instead of a close.
  void reset() {
    const linger abort{1, 0};
    setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
  bool connected_ = false;
};

std::string head(int port, std::size_t length) {
  return "POST /events/revit HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(length) +
         "\r\nConnection: close\r\n\r\n";
}

// One post on its own connection: its status, 0 for none in time.
int post(int port, long n, std::chrono::seconds limit) {
  const auto deadline = Clock::now() + limit;
  Connection connection(port, limit);
  const std::string body = load_event_body(n);
  if (!connection.connected() || !connection.send(head(port, body.size()) + body)) return 0;
  return connection.status(deadline);
}

void pause_unless(const std::atomic<bool>& done, std::chrono::milliseconds pause) {
  const auto until = Clock::now() + pause;
  while (!done && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// A misbehaving client: one connection after another, each driven by `act`
// until the run ends or the endpoint closes it.
template <class Act>
void misbehave(const EndpointLoad& load, const std::atomic<bool>& done, std::atomic<long>& count,
               Act act) {
  while (!done) {
    Connection connection(load.port, std::chrono::seconds(1));
    ++count;
    if (connection.connected()) act(connection);
    pause_unless(done, std::chrono::milliseconds(10));
  }
}

}  // namespace

std::string load_event_body(long n) {
  return R"({"event":"doc-changed","doc_title":"Casa )" + std::to_string(n) +
         R"(.rvt","doc_path":null,"timestamp":"2026-03-14T09:26:53.000Z"})";
}

double EndpointLoadFigures::steady_quantile(double q) const {
  if (steady_ms.empty()) return 0;
  std::vector<double> sorted = steady_ms;
  std::sort(sorted.begin(), sorted.end());
  const auto at = static_cast<std::size_t>(std::ceil(q * static_cast<double>(sorted.size()))) - 1;
  return sorted[std::min(at, sorted.size() - 1)];
}

EndpointLoadFigures run_endpoint_load(const EndpointLoad& load) {
  EndpointLoadFigures figures;
  std::mutex mutex;
  std::atomic<bool> done = false;
  std::atomic<long> next = 0;
  std::atomic<long> misbehaving = 0;
  const auto start = Clock::now();
  const auto end_by = start + load.time_limit;

  std::vector<std::thread> others;
  const std::string slow_head = head(load.port, 2) + "[]";
  for (int i = 0; i < load.slow_head_clients; ++i) {
    others.emplace_back([&] {
      misbehave(load, done, misbehaving, [&](Connection& c) {
        for (char byte : slow_head) {
          if (done || !c.send(std::string_view(&byte, 1)) || c.closed_by_peer()) return;
          pause_unless(done, std::chrono::milliseconds(500));
        }
      });
    });
  }
  for (int i = 0; i < load.silent_clients; ++i) {
    others.emplace_back([&] {
      misbehave(load, done, misbehaving, [&](Connection& c) {
        while (!done && !c.closed_by_peer()) pause_unless(done, std::chrono::milliseconds(100));
      });
    });
  }
  for (int i = 0; i < load.half_body_clients; ++i) {
    others.emplace_back([&] {
      misbehave(load, done, misbehaving, [&](Connection& c) {
        const std::string body = load_event_body(-1);
        c.send(head(load.port, body.size()) + body.substr(0, body.size() / 2));
      });
    });
  }
  for (int i = 0; i < load.reset_clients; ++i) {
    others.emplace_back([&] {
      misbehave(load, done, misbehaving, [&](Connection& c) {
        c.send(head(load.port, 100).substr(0, 30));
        c.reset();
      });
    });
  }

  std::thread steady([&] {
    while (!done && Clock::now() < end_by) {
      const auto sent = Clock::now();
      const int status = post(load.port, -2, load.answer_limit);
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
      {
        const std::lock_guard lock(mutex);
        figures.steady_ms.push_back(ms);
        ++figures.steady_statuses[status];
      }
      pause_unless(done, load.steady_pause);
    }
  });

  std::vector<std::thread> posters;
  for (int i = 0; i < load.posters; ++i) {
    posters.emplace_back([&] {
      std::map<int, long> statuses;
      for (long n = next++; n < load.posts && Clock::now() < end_by; n = next++) {
        ++statuses[post(load.port, n, load.answer_limit)];
      }
      const std::lock_guard lock(mutex);
      for (const auto& [status, count] : statuses) figures.statuses[status] += count;
    });
  }
  for (auto& poster : posters) poster.join();
  figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  done = true;
  steady.join();
  for (auto& other : others) other.join();
  for (const auto& [status, count] : figures.statuses) figures.posts_sent += count;
  figures.misbehaving_connections = misbehaving;
  return figures;
}

int open_descriptors() {
  int count = 0;
  if (DIR* folder = opendir("/proc/self/fd")) {
    while (readdir(folder) != nullptr) ++count;
    closedir(folder);
    count -= 3;  // ".", ".." and the folder's own descriptor
  }
  return count;
}

long resident_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return 0;
}

}  // namespace vemra::testing
