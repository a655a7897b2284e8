// Requests per second that wrk reaches with small posts against the endpoint,
// and against minimal cpp-httplib servers that answer every post with 200
// (with the library's keep-alive, and with one request per connection as the
// endpoint does), on loopback. The three run at once and are measured in
// turns, the order turning each round, so that the machine's load meets all
// three alike. Prints the median rates and their ratios.
// Usage: bench_monitor_endpoint [SECONDS_PER_RUN [CONNECTIONS [ROUNDS]]]
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "counting_endpoint.hpp"

namespace {

std::optional<double> wrk_rate(int port, int seconds, int connections) {
  const std::string command =
      "wrk -t2 -c" + std::to_string(connections) + " -d" + std::to_string(seconds) +
      "s -s " BENCH_POST_SCRIPT " http://127.0.0.1:" + std::to_string(port) + "/events/revit";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return std::nullopt;
  char line[512];
  std::optional<double> rate;
  while (std::fgets(line, sizeof line, pipe.get())) {
    double value = 0;
    if (std::sscanf(line, "Requests/sec: %lf", &value) == 1) rate = value;
    if (std::string(line).find("Non-2xx") != std::string::npos) std::fputs(line, stderr);
  }
  return rate;
}

class MinimalServer {
 public:
  explicit MinimalServer(bool one_request_per_connection) {
    if (one_request_per_connection) server_.set_keep_alive_max_count(1);
    server_.Post("/events/revit",
                 [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~MinimalServer() {
    server_.stop();
    thread_.join();
  }
  int port() const { return port_; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::stoi(argv[1]) : 2;
  const int connections = argc > 2 ? std::stoi(argv[2]) : 4;
  const int rounds = argc > 3 ? std::stoi(argv[3]) : 7;

  vemra::bench::CountingEndpoint endpoint;
  if (!endpoint.start()) return 1;
  MinimalServer keep_alive(false);
  MinimalServer one_per_connection(true);

  struct Server {
    const char* label;
    int port;
    std::vector<double> rates;
  } servers[] = {
      {"endpoint (parse, sort, emit; one request per connection)", endpoint.port(), {}},
      {"minimal 200 server, keep-alive", keep_alive.port(), {}},
      {"minimal 200 server, one request per connection", one_per_connection.port(), {}},
  };
  constexpr int kServers = 3;
  bool failed = false;
  for (int round = 0; round < rounds && !failed; ++round) {
    for (int turn = 0; turn < kServers; ++turn) {
      Server& server = servers[(round + turn) % kServers];
      const auto rate = wrk_rate(server.port, seconds, connections);
      if (!rate) {
        failed = true;
        break;
      }
      server.rates.push_back(*rate);
    }
  }
  endpoint.stop();
  if (failed) {
    std::fprintf(stderr, "wrk gave no rate\n");
    return 1;
  }
  const double ours = median(servers[0].rates);
  std::printf("median of %d interleaved runs of %d s, wrk -t2 -c%d:\n", rounds, seconds,
              connections);
  for (const auto& server : servers) {
    std::printf("  %-57s %8.0f requests/s\n", server.label, median(server.rates));
  }
  std::printf("  ratio endpoint / minimal keep-alive:                        %.2f\n",
              ours / median(servers[1].rates));
  std::printf("  ratio endpoint / minimal one request per connection:        %.2f\n",
              ours / median(servers[2].rates));
  std::printf("  events sent by the endpoint:                                %ld\n",
              endpoint.sent());
  return 0;
}
