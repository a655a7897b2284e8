#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace vemra::testing {

// Load on the activity endpoint from loopback clients: posters that send
// small events as fast as answers come, one well-behaved poster at a steady
// pace whose answer times are measured, and misbehaving clients beside them
// that reconnect whenever they are closed.
struct EndpointLoad {
  int port = 0;
  long posts = 100000;  // by the posters together
  int posters = 50;
  int slow_head_clients = 0;  // send their head one byte every half second
  int silent_clients = 0;     // connect and send nothing
  int half_body_clients = 0;  // declare a body, send half of it and close
  int reset_clients = 0;      // send part of a head, then reset the connection
  std::chrono::milliseconds steady_pause{20};
  // The whole run ends here, posts sent or not; a post not answered within
  // the answer limit counts as unanswered.
  std::chrono::seconds time_limit{120};
  std::chrono::seconds answer_limit{10};
};

struct EndpointLoadFigures {
  std::map<int, long> statuses;  // of the posters' posts; 0 for no answer
  long posts_sent = 0;
  double seconds = 0;
  std::vector<double> steady_ms;  // each steady post, connect to whole answer
  std::map<int, long> steady_statuses;
  long misbehaving_connections = 0;

  double posts_per_second() const { return seconds > 0 ? posts_sent / seconds : 0; }
  // The q-quantile (0..1) of the steady poster's answer times.
  double steady_quantile(double q) const;
};

EndpointLoadFigures run_endpoint_load(const EndpointLoad& load);

// The body of post `n`: a small event of the add-in with `n` in it.
std::string load_event_body(long n);

// This process's open file descriptors and resident memory in KiB.
int open_descriptors();
long resident_kib();

}  // namespace vemra::testing
