#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/result.hpp"
#include "revit_watcher/records.hpp"

namespace vemra::revit_watcher {

inline constexpr const char* REVIT_SERVER_HOST = "127.0.0.1";
inline constexpr int REVIT_SERVER_PORT = 47823;
inline constexpr std::string_view REVIT_EVENTS_PATH = "/events/revit";

// What the endpoint needs to decide on a request before it reads the body.
struct RequestHead {
  std::string_view method;
  std::string_view target;  // raw, as in the request line
  std::vector<std::string_view> host_values;
  bool has_origin = false;
  std::optional<std::string_view> content_length;  // the first Content-Length value
};

// 403 for a request that did not come from a local program addressing this
// endpoint (a Host other than 127.0.0.1 or localhost with the endpoint's port,
// or any Origin, which only web pages send); 404 for any method or target but
// POST "/events/revit"; 400 for a declared Content-Length that is not a number
// or exceeds `max_body_bytes`; 0 when the body is to be read.
int gate_status(const RequestHead& head, int port, std::size_t max_body_bytes);

// Sends the value the body holds and gives 200, or gives 400 without sending.
int answer_body(std::string_view body, const Emitter& emit);

struct EndpointOptions {
  std::string host = REVIT_SERVER_HOST;
  int port = REVIT_SERVER_PORT;  // 0 picks a free port
  Emitter emit;
  // A body longer than this is answered 400: at once when its length is
  // declared, else as soon as the body read so far exceeds it.
  std::size_t max_body_bytes = 1 << 20;
  // How long one request's body may take to arrive in all, and one read of it.
  std::chrono::seconds body_deadline{10};
  std::chrono::seconds read_timeout{5};
  // How long a connection may take to send its whole head, from its
  // acceptance; how many may be sending theirs at once (a new one beyond that
  // closes the one idle longest); how many requests may wait for their turn
  // (beyond that new connections wait in the listen backlog).
  std::chrono::milliseconds head_deadline{10000};
  std::size_t max_waiting_heads = 64;
  std::size_t max_arrived_requests = 64;
};

// The loopback endpoint of the Revit add-in. Connections are accepted and
// their heads read side by side on a thread of the endpoint's own; the
// requests are handled one at a time on the thread that serves, in the order
// their heads came in.
class EventEndpoint {
 public:
  explicit EventEndpoint(EndpointOptions options);
  ~EventEndpoint();
  EventEndpoint(const EventEndpoint&) = delete;
  EventEndpoint& operator=(const EventEndpoint&) = delete;

  // Listens on the host and port; the error carries the system's text.
  Status bind();
  // The port listened on, once bound.
  int port() const;
  // Answers requests until stop() is called (from any thread); an event is
  // answered 200 once its emitter has returned.
  void serve();
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vemra::revit_watcher
