// The endpoint under load and faults on loopback: posters sending small
// events as fast as they are answered, one well-behaved poster at a steady
// pace, and beside them slow-head, silent, half-sent-body and resetting
// clients. Prints the posts' statuses, posts per second, the steady poster's
// answer times and the process's open files and memory before and after.
// Usage: bench_monitor_endpoint_load [POSTS [POSTERS [EACH_MISBEHAVING [SECONDS]]]]
#include <cstdio>
#include <string>
#include <thread>

#include "counting_endpoint.hpp"
#include "support/endpoint_load.hpp"

int main(int argc, char** argv) {
  vemra::testing::EndpointLoad load;
  load.posts = argc > 1 ? std::stol(argv[1]) : 100000;
  load.posters = argc > 2 ? std::stoi(argv[2]) : 50;
  const int each = argc > 3 ? std::stoi(argv[3]) : 5;
  load.slow_head_clients = load.silent_clients = load.half_body_clients = load.reset_clients = each;
  load.time_limit = std::chrono::seconds(argc > 4 ? std::stoi(argv[4]) : 600);

  vemra::bench::CountingEndpoint endpoint;
  if (!endpoint.start()) return 1;
  load.port = endpoint.port();
  const int files_before = vemra::testing::open_descriptors();
  const long memory_before = vemra::testing::resident_kib();

  const auto figures = vemra::testing::run_endpoint_load(load);
  // The endpoint closes what the last clients left within its deadlines.
  std::this_thread::sleep_for(std::chrono::seconds(12));
  const int files_after = vemra::testing::open_descriptors();
  const long memory_after = vemra::testing::resident_kib();
  endpoint.stop();

  std::printf(
      "%ld posts from %d posters beside %d slow-head, %d silent, %d half-body and %d "
      "resetting clients (%ld misbehaving connections), on loopback:\n",
      figures.posts_sent, load.posters, each, each, each, each, figures.misbehaving_connections);
  for (const auto& [status, count] : figures.statuses) {
    std::printf("  status %-10s %ld\n", status == 0 ? "unanswered" : std::to_string(status).c_str(),
                count);
  }
  std::printf("  posts per second          %.0f (%.1f s)\n", figures.posts_per_second(),
              figures.seconds);
  std::printf("  steady poster             p50 %.1f ms, p99 %.1f ms over %zu posts\n",
              figures.steady_quantile(0.5), figures.steady_quantile(0.99),
              figures.steady_ms.size());
  std::printf("  events sent               %ld\n", endpoint.sent());
  std::printf("  open files                %d before, %d after\n", files_before, files_after);
  std::printf("  resident memory           %ld KiB before, %ld KiB after\n", memory_before,
              memory_after);
  return 0;
}
