#include "revit_watcher/event_endpoint.hpp"

#include <httplib.h>

#include <charconv>
#include <mutex>

#include "os/listen_socket.hpp"
#include "os/system_error.hpp"
#include "os/utc_time.hpp"
#include "revit_watcher/channels.hpp"
#include "revit_watcher/event_body.hpp"
#include "revit_watcher/request_heads.hpp"

namespace vemra::revit_watcher {
namespace {

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool is_local_host(std::string_view value, int port) {
  const auto colon = value.rfind(':');
  if (colon == std::string_view::npos || value.substr(colon + 1) != std::to_string(port)) {
    return false;
  }
  const auto name = value.substr(0, colon);
  return name == "127.0.0.1" || equals_ignoring_ascii_case(name, "localhost");
}

bool declares_acceptable_length(std::string_view value, std::size_t max_body_bytes) {
  std::uint64_t length = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
  return !value.empty() && error == std::errc() && end == value.data() + value.size() &&
         length <= max_body_bytes;
}

RequestHead head_of(const httplib::Request& req) {
  RequestHead head{req.method, req.target, {}, req.has_header("Origin"), std::nullopt};
  const auto hosts = req.headers.equal_range("Host");
  for (auto it = hosts.first; it != hosts.second; ++it) head.host_values.push_back(it->second);
  const auto length = req.headers.find("Content-Length");
  if (length != req.headers.end()) head.content_length = length->second;
  return head;
}

void add_date(httplib::Response& res) {
  if (!res.has_header("Date"))
    res.set_header("Date", os::http_date(std::chrono::system_clock::now()));
}

bool is_known_method(std::string_view method) {
  for (const std::string_view known :
       {"GET", "HEAD", "POST", "PUT", "DELETE", "CONNECT", "OPTIONS", "TRACE", "PATCH", "PRI"}) {
    if (method == known) return true;
  }
  return false;
}

// The library's server with the request steps it leaves to no setting of its
// own: the head is adjusted before the library acts on it, and each request
// comes from a connection whose head was read beforehand.
class EndpointServer : public httplib::Server {
 public:
  socket_t listener() const { return svr_sock_; }

  void close_listener() {
    const socket_t sock = svr_sock_.exchange(INVALID_SOCKET);
    if (sock == INVALID_SOCKET) return;
    httplib::detail::shutdown_socket(sock);
    httplib::detail::close_socket(sock);
  }

  // One request per connection: a body left unread (a refused or misrouted
  // request) can never be taken for a request of its own.
  void answer(httplib::Stream& stream) {
    bool connection_closed = true;
    (void)process_request(stream, /*close_connection=*/true, connection_closed, adjust_head);
  }

 private:
  static void adjust_head(httplib::Request& req) {
    // A body is read as the bytes that were sent: no content coding is undone.
    req.headers.erase("Content-Encoding");
    // The expectation's value is case-insensitive; the library matches one spelling.
    const auto expect = req.headers.find("Expect");
    if (expect != req.headers.end() && equals_ignoring_ascii_case(expect->second, "100-continue")) {
      expect->second = "100-continue";
    }
  }
};

}  // namespace

int gate_status(const RequestHead& head, int port, std::size_t max_body_bytes) {
  if (head.has_origin || head.host_values.size() != 1 ||
      !is_local_host(head.host_values.front(), port)) {
    return 403;
  }
  if (head.method != "POST" || head.target != REVIT_EVENTS_PATH) return 404;
  if (head.content_length && !declares_acceptable_length(*head.content_length, max_body_bytes)) {
    return 400;
  }
  return 0;
}

int answer_body(std::string_view body, const Emitter& emit) {
  auto value = parse_event_body(body);
  if (!value) return 400;
  try {
    (void)emit(REVIT_EVENT_CHANNEL, *value);
  } catch (...) {
    // A failed send changes nothing for the client.
  }
  return 200;
}

struct EventEndpoint::Impl {
  EndpointOptions options;
  EndpointServer server;
  int bound_port = 0;

  std::mutex mutex;
  bool stopped = false;
  std::unique_ptr<RequestHeads> heads;  // while serving

  explicit Impl(EndpointOptions opts) : options(std::move(opts)) {
    server.set_address_family(AF_INET);
    server.set_socket_options(
        [](socket_t sock) { os::make_listener_exclusive(static_cast<os::SocketHandle>(sock)); });
    server.set_payload_max_length(options.max_body_bytes);
    server.set_default_headers({{"Server", "cpp-httplib/" CPPHTTPLIB_VERSION}});

    server.set_expect_100_continue_handler(
        [this](const httplib::Request& req, httplib::Response& res) {
          const int status = head_status(req);
          if (status == 0) return 100;
          res.status = status;
          return status;
        });
    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      const int status = head_status(req);
      if (status == 0) return httplib::Server::HandlerResponse::Unhandled;
      res.status = status;
      return httplib::Server::HandlerResponse::Handled;
    });
    server.Post(".*", [this](const httplib::Request& req, httplib::Response& res,
                             const httplib::ContentReader& reader) {
      if (!req.has_header("Content-Length") && !req.has_header("Transfer-Encoding")) {
        // Without framing the body is empty (the server would read to the end
        // of the connection instead).
        res.status = answer_body("", options.emit);
      } else {
        res.status = read_and_answer(reader);
      }
    });
    server.set_error_handler(
        httplib::Server::Handler([](const httplib::Request& req, httplib::Response& res) {
          // The server refuses a request line whose method it does not know
          // before reading the headers, and a target beyond its length limit
          // with 414: any method but POST, and any target but the one, get 404.
          if ((res.status == 400 && !req.method.empty() && !is_known_method(req.method)) ||
              res.status == 414) {
            res.status = 404;
          }
          add_date(res);
        }));
    server.set_post_routing_handler(
        [](const httplib::Request&, httplib::Response& res) { add_date(res); });
  }

  int head_status(const httplib::Request& req) const {
    return gate_status(head_of(req), bound_port, options.max_body_bytes);
  }

  int read_and_answer(const httplib::ContentReader& reader) {
    const auto deadline = std::chrono::steady_clock::now() + options.body_deadline;
    std::string body;
    bool within_bounds = true;
    const bool read = reader([&](const char* data, std::size_t length) {
      if (body.size() + length > options.max_body_bytes ||
          std::chrono::steady_clock::now() > deadline) {
        within_bounds = false;
        return false;
      }
      body.append(data, length);
      return true;
    });
    if (!read || !within_bounds) return 400;
    return answer_body(body, options.emit);
  }
};

EventEndpoint::EventEndpoint(EndpointOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {}

EventEndpoint::~EventEndpoint() {
  stop();
}

Status EventEndpoint::bind() {
  os::clear_last_socket_error();
  if (impl_->options.port == 0) {
    const int port = impl_->server.bind_to_any_port(impl_->options.host);
    if (port > 0) {
      impl_->bound_port = port;
      return {};
    }
  } else if (impl_->server.bind_to_port(impl_->options.host, impl_->options.port)) {
    impl_->bound_port = impl_->options.port;
    return {};
  }
  const int error = os::last_socket_error();
  if (error == 0) return Error{"cannot listen on " + impl_->options.host};
  return Error{os::system_error_text(error)};
}

int EventEndpoint::port() const {
  return impl_->bound_port;
}

// Heads are read on the reader's own thread; the calling thread handles the
// requests one after another, in the order their heads came in.
void EventEndpoint::serve() {
  RequestHeads* heads = nullptr;
  {
    const std::lock_guard lock(impl_->mutex);
    if (impl_->stopped || impl_->bound_port == 0) return;
    impl_->heads = std::make_unique<RequestHeads>(
        impl_->server.listener(), HeadLimits{.deadline = impl_->options.head_deadline,
                                             .max_waiting = impl_->options.max_waiting_heads,
                                             .max_arrived = impl_->options.max_arrived_requests});
    heads = impl_->heads.get();
  }
  while (auto request = heads->next()) {
    ArrivedStream stream(*request, impl_->options.read_timeout, impl_->options.read_timeout);
    impl_->server.answer(stream);
    httplib::detail::shutdown_socket(request->sock);
    httplib::detail::close_socket(request->sock);
  }
  {
    const std::lock_guard lock(impl_->mutex);
    impl_->heads.reset();
  }
  impl_->server.close_listener();
}

void EventEndpoint::stop() {
  const std::lock_guard lock(impl_->mutex);
  impl_->stopped = true;
  if (impl_->heads) {
    impl_->heads->stop();  // serve() closes the listener once the reader has ended
  } else {
    impl_->server.close_listener();
  }
}

}  // namespace vemra::revit_watcher
