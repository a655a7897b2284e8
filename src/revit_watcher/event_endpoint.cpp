#include "revit_watcher/event_endpoint.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>

#include <httplib.h>

#include "revit_watcher/channels.hpp"
#include "revit_watcher/event_body.hpp"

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

RequestHead head_of(const httplib::Request& req) {
  RequestHead head{req.method, req.target, {}, req.has_header("Origin")};
  const auto hosts = req.headers.equal_range("Host");
  for (auto it = hosts.first; it != hosts.second; ++it) head.host_values.push_back(it->second);
  return head;
}

void add_date(httplib::Response& res) {
  if (res.has_header("Date")) return;
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
  res.set_header("Date", text);
}

bool is_known_method(std::string_view method) {
  for (const std::string_view known :
       {"GET", "HEAD", "POST", "PUT", "DELETE", "CONNECT", "OPTIONS", "TRACE", "PATCH", "PRI"}) {
    if (method == known) return true;
  }
  return false;
}

std::string system_error_text(int error) {
  return std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")";
}

// httplib's own stop() does nothing until the serving loop has started; closing
// the listening socket also ends a loop that is about to start.
class StoppableServer : public httplib::Server {
 public:
  void close_listener() {
    const socket_t sock = svr_sock_.exchange(INVALID_SOCKET);
    if (sock == INVALID_SOCKET) return;
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
  }
};

}  // namespace

int gate_status(const RequestHead& head, int port) {
  if (head.has_origin || head.host_values.size() != 1 ||
      !is_local_host(head.host_values.front(), port)) {
    return 403;
  }
  if (head.method != "POST" || head.target != REVIT_EVENTS_PATH) return 404;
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
  StoppableServer server;
  std::mutex one_at_a_time;
  int bound_port = 0;

  explicit Impl(EndpointOptions opts) : options(std::move(opts)) {
    // A few connections may wait in the server's own threads; handling them is
    // serialised below.
    server.new_task_queue = [] { return new httplib::ThreadPool(4); };
    server.set_address_family(AF_INET);
    // Without SO_REUSEPORT: a second copy of the program must fail to bind.
    server.set_socket_options([](socket_t sock) {
      int yes = 1;
      setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // One request per connection: a body left unread (a refused or misrouted
    // request) can never be taken for a request of its own.
    server.set_keep_alive_max_count(1);
    server.set_read_timeout(options.read_timeout.count(), 0);
    server.set_write_timeout(options.read_timeout.count(), 0);
    server.set_payload_max_length(options.max_body_bytes);
    server.set_default_headers({{"Server", "cpp-httplib/" CPPHTTPLIB_VERSION}});

    server.set_expect_100_continue_handler(
        [this](const httplib::Request& req, httplib::Response& res) {
          const int status = gate_status(head_of(req), bound_port);
          if (status == 0) return 100;
          res.status = status;
          return status;
        });
    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      const int status = gate_status(head_of(req), bound_port);
      if (status == 0) return httplib::Server::HandlerResponse::Unhandled;
      res.status = status;
      return httplib::Server::HandlerResponse::Handled;
    });
    server.Post(".*", [this](const httplib::Request& req, httplib::Response& res,
                             const httplib::ContentReader& reader) {
      const std::lock_guard lock(one_at_a_time);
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
          // before reading the headers; any method but POST gets 404 here.
          if (res.status == 400 && !req.method.empty() && !is_known_method(req.method)) {
            res.status = 404;
          }
          add_date(res);
        }));
    server.set_post_routing_handler(
        [](const httplib::Request&, httplib::Response& res) { add_date(res); });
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
  errno = 0;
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
  const int error = errno;
  if (error == 0) return Error{"cannot listen on " + impl_->options.host};
  return Error{system_error_text(error)};
}

int EventEndpoint::port() const {
  return impl_->bound_port;
}

void EventEndpoint::serve() {
  if (impl_->bound_port != 0) impl_->server.listen_after_bind();
}

void EventEndpoint::stop() {
  impl_->server.stop();
  impl_->server.close_listener();
}

}  // namespace vemra::revit_watcher
