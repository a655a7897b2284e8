// The event endpoint the benchmarks post to: on a port the system picks,
// serving on a thread of its own, each event it emits only counted.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "revit_watcher/event_endpoint.hpp"

namespace vemra::bench {

class CountingEndpoint {
 public:
  CountingEndpoint() : endpoint_(counting_options(sent_)) {}
  ~CountingEndpoint() { stop(); }
  CountingEndpoint(const CountingEndpoint&) = delete;
  CountingEndpoint& operator=(const CountingEndpoint&) = delete;

  // Binds and starts serving; false when the endpoint cannot listen.
  bool start() {
    if (!endpoint_.bind()) return false;
    serving_ = std::thread([this] { endpoint_.serve(); });
    return true;
  }
  void stop() {
    if (!serving_.joinable()) return;
    endpoint_.stop();
    serving_.join();
  }
  int port() const { return endpoint_.port(); }
  long sent() const { return sent_.load(); }

 private:
  static revit_watcher::EndpointOptions counting_options(std::atomic<long>& sent) {
    revit_watcher::EndpointOptions options;
    options.port = 0;
    options.emit = [&sent](const std::string&, const desktop::Json&) -> Status {
      ++sent;
      return {};
    };
    return options;
  }

  std::atomic<long> sent_ = 0;
  revit_watcher::EventEndpoint endpoint_;
  std::thread serving_;
};

}  // namespace vemra::bench
