// The endpoint under many posters at once, with misbehaving clients beside
// them, on loopback: every post is answered, and each event is sent once.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "revit_watcher/event_endpoint.hpp"
#include "support/endpoint_load.hpp"
#include "support/eventually.hpp"

namespace vemra::revit_watcher {
namespace {

using namespace std::chrono_literals;
using testing::EndpointLoad;
using testing::EndpointLoadFigures;

// An endpoint with the program's settings on a free port, counting what it sends.
class LoadedEndpoint {
 public:
  LoadedEndpoint() {
    EndpointOptions options;
    options.port = 0;
    options.emit = [this](const std::string&, const desktop::Json& payload) -> Status {
      const std::lock_guard lock(mutex_);
      ++sent_[payload.value("doc_title", std::string())];
      return {};
    };
    endpoint_ = std::make_unique<EventEndpoint>(std::move(options));
    bound_ = endpoint_->bind();
    if (bound_) serving_ = std::thread([this] { endpoint_->serve(); });
  }

  // What the endpoint holds open once it serves, measured after one post.
  void measure_open_files() {
    EndpointLoad first;
    first.port = port();
    first.posts = 1;
    first.posters = 1;
    testing::run_endpoint_load(first);
    descriptors_before_ = testing::open_descriptors();
    const std::lock_guard lock(mutex_);
    sent_.clear();
  }
  ~LoadedEndpoint() {
    endpoint_->stop();
    if (serving_.joinable()) serving_.join();
  }

  bool bound() const { return bound_.ok(); }
  int port() const { return endpoint_->port(); }

  // Each post's event sent exactly once, and the steady poster's as often as it was answered.
  void expect_each_event_sent_once(const EndpointLoad& load, const EndpointLoadFigures& figures) {
    const std::lock_guard lock(mutex_);
    long wrong = 0;
    for (long n = 0; n < load.posts; ++n) {
      const auto it = sent_.find("Casa " + std::to_string(n) + ".rvt");
      if (it == sent_.end() || it->second != 1) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << "posts whose event was not sent exactly once";
    const auto steady = figures.steady_statuses.find(200);
    EXPECT_EQ(sent_["Casa -2.rvt"], steady == figures.steady_statuses.end() ? 0 : steady->second);
    EXPECT_EQ(sent_.count("Casa -1.rvt"), 0u) << "a half-sent body was sent";
  }

  // The endpoint's connections are closed once the clients have gone.
  void expect_connections_closed() {
    EXPECT_TRUE(testing::eventually(
        [&] { return testing::open_descriptors() <= descriptors_before_; }, 15s, 50ms))
        << testing::open_descriptors() << " open files, " << descriptors_before_ << " before";
  }

 private:
  std::unique_ptr<EventEndpoint> endpoint_;
  Status bound_;
  int descriptors_before_ = 0;
  std::thread serving_;
  std::mutex mutex_;
  std::map<std::string, long> sent_;
};

std::string statuses_text(const std::map<int, long>& statuses) {
  std::string text;
  for (const auto& [status, count] : statuses) {
    text += (status == 0 ? std::string("unanswered") : std::to_string(status)) + ": " +
            std::to_string(count) + "; ";
  }
  return text;
}

struct LoadCase {
  const char* name;
  int slow_head, silent, half_body, reset;
};

void PrintTo(const LoadCase& load_case, std::ostream* out) {
  *out << load_case.name;
}

class EndpointUnderLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(EndpointUnderLoad, AnswersEveryPostWithinItsLimitAndSendsEachEventOnce) {
  LoadedEndpoint endpoint;
  ASSERT_TRUE(endpoint.bound());
  endpoint.measure_open_files();
  EndpointLoad load;
  load.port = endpoint.port();
  load.posts = 2000;
  load.posters = 10;
  load.slow_head_clients = GetParam().slow_head;
  load.silent_clients = GetParam().silent;
  load.half_body_clients = GetParam().half_body;
  load.reset_clients = GetParam().reset;
  load.time_limit = 30s;
  const EndpointLoadFigures figures = testing::run_endpoint_load(load);

  EXPECT_EQ(figures.statuses, (std::map<int, long>{{200, load.posts}}))
      << statuses_text(figures.statuses) << "in " << figures.seconds << " s";
  EXPECT_EQ(figures.steady_statuses.size(), 1u) << statuses_text(figures.steady_statuses);
  EXPECT_GT(figures.steady_statuses.count(200), 0u) << statuses_text(figures.steady_statuses);
  endpoint.expect_each_event_sent_once(load, figures);
  endpoint.expect_connections_closed();
  std::printf(
      "%s: %ld posts in %.1f s beside %ld misbehaving connections; steady poster "
      "p50 %.1f ms, p99 %.1f ms over %zu posts\n",
      GetParam().name, figures.posts_sent, figures.seconds, figures.misbehaving_connections,
      figures.steady_quantile(0.5), figures.steady_quantile(0.99), figures.steady_ms.size());
}

INSTANTIATE_TEST_SUITE_P(Clients, EndpointUnderLoad,
                         ::testing::Values(LoadCase{"HalfSentBodiesAndResets", 0, 0, 3, 3},
                                           LoadCase{"SlowHeadsAndSilentClients", 3, 3, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vemra::revit_watcher
