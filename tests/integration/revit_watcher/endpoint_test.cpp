// The loopback endpoint over real sockets, as the Revit add-in would meet it.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

#include "revit_watcher/channels.hpp"
#include "revit_watcher/event_endpoint.hpp"
#include "revit_watcher/threads.hpp"
#include "support/captured_stderr.hpp"
#include "support/fake_desktop.hpp"
#include "support/loopback_client.hpp"
#include "support/row_name.hpp"
#include "support/socket_errors.hpp"

namespace vemra::revit_watcher {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackClient;
using testing::status_of;

// An endpoint on a free loopback port, serving on its own thread.
class RunningEndpoint {
 public:
  explicit RunningEndpoint(EndpointOptions options = {}) {
    options.port = 0;
    options.emit = [this](const std::string& channel, const desktop::Json& payload) -> Status {
      const std::lock_guard lock(mutex_);
      sent_.push_back(channel + " " + payload.dump());
      return {};
    };
    endpoint_ = std::make_unique<EventEndpoint>(std::move(options));
    bound_ = endpoint_->bind();
    if (bound_) serving_ = std::thread([this] { endpoint_->serve(); });
    // listen_after_bind starts accepting at once; connections queue meanwhile.
  }
  ~RunningEndpoint() {
    endpoint_->stop();
    if (serving_.joinable()) serving_.join();
  }

  int port() const { return endpoint_->port(); }
  bool bound() const { return bound_.ok(); }
  std::string host() const { return "127.0.0.1:" + std::to_string(port()); }

  std::vector<std::string> take_sent() {
    const std::lock_guard lock(mutex_);
    return std::exchange(sent_, {});
  }

  // One request on its own connection; the whole answer.
  std::string exchange(const std::string& request) {
    LoopbackClient client(port());
    client.send_bytes(request);
    return client.read_to_end();
  }

 private:
  std::unique_ptr<EventEndpoint> endpoint_;
  Status bound_;
  std::thread serving_;
  std::mutex mutex_;
  std::vector<std::string> sent_;
};

std::string post(const std::string& host, const std::string& body,
                 const std::string& target = "/events/revit", const std::string& method = "POST",
                 const std::string& extra_headers = "") {
  return method + " " + target + " HTTP/1.1\r\nHost: " + host + "\r\n" + extra_headers +
         "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

struct RequestCase {
  const char* name;
  std::string request;
  int status;
  std::vector<std::string> sent;
};

// The requests to the endpoint at `host`, port `port`.
std::vector<RequestCase> request_cases(const std::string& host, int port) {
  const std::string doc =
      R"({"event":"doc-opened","doc_title":"Casa.rvt","timestamp":"2026-03-14T09:26:53.000Z"})";
  const std::string smuggled =
      "POST /events/revit HTTP/1.1\r\nHost: " + host + "\r\nContent-Length: 1\r\n\r\n1";
  return {
      {"a document event",
       post(host, doc),
       200,
       {"vemra://revit-event "
        R"({"doc_title":"Casa.rvt","event":"doc-opened","timestamp":"2026-03-14T09:26:53.000Z"})"}},
      {"an array", post(host, "[1, 2]"), 200, {"vemra://revit-event [1,2]"}},
      {"a string", post(host, "\"x\""), 200, {"vemra://revit-event \"x\""}},
      {"a number", post(host, " 1 "), 200, {"vemra://revit-event 1"}},
      {"null", post(host, "null"), 200, {"vemra://revit-event null"}},
      {"an empty body", post(host, ""), 400, {}},
      {"only blanks", post(host, "  \r\n"), 400, {}},
      {"text after the value", post(host, "{} x"), 400, {}},
      {"two values", post(host, "1 2"), 400, {}},
      {"bytes that are not utf-8", post(host, "\"Obra\xE9\""), 400, {}},
      {"no body framing at all",
       "POST /events/revit HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n",
       400,
       {}},
      {"get", post(host, "", "/events/revit", "GET"), 404, {}},
      {"head", post(host, "", "/events/revit", "HEAD"), 404, {}},
      {"options", post(host, "", "/events/revit", "OPTIONS"), 404, {}},
      {"put", post(host, "1", "/events/revit", "PUT"), 404, {}},
      {"delete", post(host, "1", "/events/revit", "DELETE"), 404, {}},
      {"lower-case post", post(host, "1", "/events/revit", "post"), 404, {}},
      {"a trailing slash", post(host, "1", "/events/revit/"), 404, {}},
      {"a query", post(host, "1", "/events/revit?x=1"), 404, {}},
      {"capitals", post(host, "1", "/Events/Revit"), 404, {}},
      {"percent-encoding", post(host, "1", "/events/%72evit"), 404, {}},
      {"absolute form", post(host, "1", "http://" + host + "/events/revit"), 404, {}},
      {"a web page's origin",
       post(host, "1", "/events/revit", "POST", "Origin: http://x.test\r\n"),
       403,
       {}},
      {"a rebound host name", post("evil.example:" + std::to_string(port), "1"), 403, {}},
      {"a page's post whose body holds a request of its own",
       "POST /events/revit HTTP/1.1\r\nHost: " + host + "\r\nOrigin: http://x.test\r\n" +
           "Content-Length: " + std::to_string(smuggled.size()) + "\r\n\r\n" + smuggled,
       403,
       {}},
      {"localhost by name",
       post("localhost:" + std::to_string(port), "2"),
       200,
       {"vemra://revit-event 2"}},
  };
}

class EndpointRequest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(EndpointRequest, IsAnsweredAsTheTableSays) {
  RunningEndpoint endpoint;
  ASSERT_TRUE(endpoint.bound());
  const RequestCase c = request_cases(endpoint.host(), endpoint.port()).at(GetParam());
  const std::string answer = endpoint.exchange(c.request);
  EXPECT_EQ(status_of(answer), c.status) << c.name << "\n" << answer;
  EXPECT_EQ(endpoint.take_sent(), c.sent) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Endpoint, EndpointRequest,
                         ::testing::Range<std::size_t>(0, request_cases("", 0).size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           return vemra::testing::test_name(request_cases("", 0)[info.param].name);
                         });

TEST(Endpoint, AnswersCarryAnEmptyBodyAndTheServersDefaultHeaders) {
  RunningEndpoint endpoint;
  const std::string answer = endpoint.exchange(post(endpoint.host(), "{}"));
  EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answer;
  EXPECT_NE(answer.find("Content-Length: 0\r\n"), std::string::npos) << answer;
  EXPECT_NE(answer.find("Date: "), std::string::npos) << answer;
  EXPECT_NE(answer.find("Server: cpp-httplib/"), std::string::npos) << answer;
  EXPECT_TRUE(answer.ends_with("\r\n\r\n")) << answer;
  const std::string not_found = endpoint.exchange(post(endpoint.host(), "", "/x", "GET"));
  EXPECT_EQ(not_found.rfind("HTTP/1.1 404 Not Found\r\n", 0), 0u) << not_found;
  EXPECT_TRUE(not_found.ends_with("\r\n\r\n")) << not_found;
}

TEST(Endpoint, WritesTheInterimContinueBeforeReadingTheBody) {
  RunningEndpoint endpoint;
  LoopbackClient client(endpoint.port());
  client.send_bytes("POST /events/revit HTTP/1.1\r\nHost: " + endpoint.host() +
                    "\r\nExpect: 100-continue\r\nContent-Length: 9\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(client.read_until("\r\n\r\n"), "HTTP/1.1 100 Continue\r\n\r\n");
  EXPECT_TRUE(endpoint.take_sent().empty());
  client.send_bytes("[\"Casa\"]\n");
  EXPECT_EQ(status_of(client.read_to_end()), 200);
  EXPECT_EQ(endpoint.take_sent(), std::vector<std::string>{"vemra://revit-event [\"Casa\"]"});
}

TEST(Endpoint, AnswersAWrongTargetWithoutInvitingItsBody) {
  RunningEndpoint endpoint;
  LoopbackClient client(endpoint.port());
  client.send_bytes("POST /other HTTP/1.1\r\nHost: " + endpoint.host() +
                    "\r\nExpect: 100-continue\r\nContent-Length: 9\r\n\r\n");
  EXPECT_EQ(status_of(client.read_until("\r\n\r\n")), 404);
}

TEST(Endpoint, ReadsChunkedBodies) {
  RunningEndpoint endpoint;
  const std::string answer =
      endpoint.exchange("POST /events/revit HTTP/1.1\r\nHost: " + endpoint.host() +
                        "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                        "5\r\n{\"a\":\r\n4\r\n[1]}\r\n0\r\n\r\n");
  EXPECT_EQ(status_of(answer), 200) << answer;
  EXPECT_EQ(endpoint.take_sent(), std::vector<std::string>{"vemra://revit-event {\"a\":[1]}"});
}

TEST(Endpoint, RefusesBodiesOverTheBound) {
  EndpointOptions options;
  options.max_body_bytes = 1000;
  RunningEndpoint endpoint(options);
  const std::string big = "[" + std::string(1200, ' ') + "]";
  EXPECT_EQ(status_of(endpoint.exchange(post(endpoint.host(), big))), 400);
  std::string chunked = "POST /events/revit HTTP/1.1\r\nHost: " + endpoint.host() +
                        "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
  for (int i = 0; i < 12; ++i) chunked += "64\r\n" + std::string(100, ' ') + "\r\n";
  chunked += "0\r\n\r\n";
  EXPECT_EQ(status_of(endpoint.exchange(chunked)), 400);
  EXPECT_EQ(status_of(endpoint.exchange(post(endpoint.host(), "[" + std::string(990, ' ') + "]"))),
            200);
  EXPECT_EQ(endpoint.take_sent(), std::vector<std::string>{"vemra://revit-event []"});
}

TEST(Endpoint, ASlowClientHoldsTheEndpointOnlyUntilItsDeadline) {
  EndpointOptions options;
  options.body_deadline = 1s;
  options.read_timeout = 1s;
  RunningEndpoint endpoint(options);
  LoopbackClient slow(endpoint.port());
  std::atomic<bool> answered = false;
  slow.send_bytes("POST /events/revit HTTP/1.1\r\nHost: " + endpoint.host() +
                  "\r\nContent-Length: 100\r\n\r\n[");
  std::thread trickle([&] {
    for (int i = 0; i < 30 && !answered; ++i) {
      std::this_thread::sleep_for(200ms);
      slow.send_bytes(" ");
    }
  });
  std::this_thread::sleep_for(100ms);
  // The next client waits behind the slow one, then is served.
  const std::string answer = endpoint.exchange(post(endpoint.host(), "7"));
  EXPECT_EQ(status_of(answer), 200);
  EXPECT_EQ(status_of(slow.read_until("\r\n\r\n")), 400);
  answered = true;
  trickle.join();
  EXPECT_EQ(endpoint.take_sent(), std::vector<std::string>{"vemra://revit-event 7"});
}

TEST(Endpoint, HandlesPostsOneAfterAnotherInTheOrderTheirConnectionsCameIn) {
  RunningEndpoint endpoint;
  for (int round = 0; round < 20; ++round) {
    std::vector<std::unique_ptr<LoopbackClient>> clients;
    for (int i = 0; i < 4; ++i) {
      clients.push_back(std::make_unique<LoopbackClient>(endpoint.port()));
      clients.back()->send_bytes(post(endpoint.host(), std::to_string(i)));
    }
    for (auto& client : clients) EXPECT_EQ(status_of(client->read_to_end()), 200);
    EXPECT_EQ(endpoint.take_sent(),
              (std::vector<std::string>{"vemra://revit-event 0", "vemra://revit-event 1",
                                        "vemra://revit-event 2", "vemra://revit-event 3"}))
        << "round " << round;
  }
}

TEST(Endpoint, AClientSendingItsHeadSlowlyHoldsBackNoOtherPostAndIsCutOffAtItsDeadline) {
  EndpointOptions options;
  options.head_deadline = 1500ms;
  RunningEndpoint endpoint(options);
  LoopbackClient slow(endpoint.port());
  const std::string slow_request = post(endpoint.host(), "1");
  std::atomic<bool> finished = false;
  std::atomic<std::size_t> trickled = 0;
  // One byte every 100 ms: each read on its own is prompt, the whole head is not.
  std::thread trickle([&] {
    for (std::size_t i = 0; i < slow_request.size() && !finished; ++i) {
      slow.send_bytes(slow_request.substr(i, 1));
      ++trickled;
      std::this_thread::sleep_for(100ms);
    }
  });
  std::this_thread::sleep_for(50ms);
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(status_of(endpoint.exchange(post(endpoint.host(), std::to_string(n)))), 200);
  }
  EXPECT_LT(trickled, slow_request.size()) << "the posts waited for the slow head";
  EXPECT_EQ(slow.read_to_end(), "");
  EXPECT_TRUE(slow.closed_by_peer());
  EXPECT_LT(trickled, slow_request.size()) << "the head was read beyond its deadline";
  finished = true;
  trickle.join();
  EXPECT_EQ(endpoint.take_sent(),
            (std::vector<std::string>{"vemra://revit-event 0", "vemra://revit-event 1",
                                      "vemra://revit-event 2"}));
}

TEST(Endpoint, KeepsABoundOnSilentConnectionsClosingTheIdlestFirst) {
  EndpointOptions options;
  options.max_waiting_heads = 8;
  RunningEndpoint endpoint(options);
  std::vector<std::unique_ptr<LoopbackClient>> silent;
  for (int i = 0; i < 200; ++i) {
    silent.push_back(std::make_unique<LoopbackClient>(endpoint.port()));
    ASSERT_TRUE(silent.back()->connected()) << i;
  }
  ASSERT_EQ(status_of(endpoint.exchange(post(endpoint.host(), "7"))), 200);
  EXPECT_EQ(endpoint.take_sent(), std::vector<std::string>{"vemra://revit-event 7"});
  // Each connection beyond the bound closed the one idle longest: the oldest
  // ones here, long before their head's deadline.
  for (int i = 0; i < 200 - 8; ++i) {
    EXPECT_EQ(silent[i]->read_to_end(), "") << i;
    ASSERT_TRUE(silent[i]->closed_by_peer()) << i;
  }
}

// CRC-32 of the gzip trailer.
std::uint32_t crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A gzip member holding `text` in one stored (uncompressed) deflate block.
std::string gzip_stored(const std::string& text) {
  const auto le16 = [](std::size_t v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
  };
  const auto le32 = [&](std::uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); };
  std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
  out += '\x01' + le16(text.size()) + le16(~text.size() & 0xFFFF) + text;
  return out + le32(crc32(text)) + le32(static_cast<std::uint32_t>(text.size()));
}

struct CodingCase {
  const char* name;
  const char* encoding;
  bool gzipped;
  int status;
  bool sent;
};

class ContentCoding : public ::testing::TestWithParam<CodingCase> {};

TEST_P(ContentCoding, TheBodyIsReadAsTheBytesThatWereSent) {
  const CodingCase& c = GetParam();
  RunningEndpoint endpoint;
  const std::string doc = R"({"event":"doc-changed","doc_title":"Casa.rvt"})";
  const std::string sent_doc =
      R"(vemra://revit-event {"doc_title":"Casa.rvt","event":"doc-changed"})";
  const std::string answer =
      endpoint.exchange(post(endpoint.host(), c.gzipped ? gzip_stored(doc) : doc, "/events/revit",
                             "POST", std::string("Content-Encoding: ") + c.encoding + "\r\n"));
  EXPECT_EQ(status_of(answer), c.status) << c.encoding << "\n" << answer;
  EXPECT_EQ(endpoint.take_sent(),
            c.sent ? std::vector<std::string>{sent_doc} : std::vector<std::string>{})
      << c.encoding;
}

INSTANTIATE_TEST_SUITE_P(
    Endpoint, ContentCoding,
    ::testing::Values(CodingCase{"gzip body", "gzip", true, 400, false},
                      CodingCase{"deflate with a gzip body", "deflate", true, 400, false},
                      CodingCase{"gzip named over plain text", "gzip", false, 200, true},
                      CodingCase{"br", "br", false, 200, true},
                      CodingCase{"identity", "identity", false, 200, true},
                      CodingCase{"unknown coding", "x-unknown", false, 200, true}),
    vemra::testing::RowName{});

TEST(Endpoint, RefusesADeclaredLengthOverTheBoundAtOnceSoTheSenderCannotHoldIt) {
  RunningEndpoint endpoint;
  LoopbackClient slow(endpoint.port());
  slow.send_bytes("POST /events/revit HTTP/1.1\r\nHost: " + endpoint.host() +
                  "\r\nContent-Length: 10000000\r\n\r\n");
  std::atomic<bool> answered = false;
  std::atomic<int> trickled = 0;
  std::thread trickle([&] {
    for (int i = 0; i < 60 && !answered; ++i) {
      std::this_thread::sleep_for(100ms);
      slow.send_bytes(" ");
      ++trickled;
    }
  });
  // The refusal comes before the body, and the next post is served while the
  // first client would still be sending.
  EXPECT_EQ(status_of(slow.read_until("\r\n\r\n")), 400);
  EXPECT_EQ(status_of(endpoint.exchange(post(endpoint.host(), "7"))), 200);
  EXPECT_LT(trickled, 60);
  answered = true;
  trickle.join();
  EXPECT_EQ(endpoint.take_sent(), std::vector<std::string>{"vemra://revit-event 7"});
}

class ContinueExpectation : public ::testing::TestWithParam<const char*> {};

TEST_P(ContinueExpectation, MatchesInAnyLetterCase) {
  RunningEndpoint endpoint;
  const char* expectation = GetParam();
  LoopbackClient client(endpoint.port());
  client.send_bytes("POST /events/revit HTTP/1.1\r\nHost: " + endpoint.host() + "\r\nExpect: " +
                    expectation + "\r\nContent-Length: 1\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(client.read_until("\r\n\r\n"), "HTTP/1.1 100 Continue\r\n\r\n") << expectation;
  client.send_bytes("5");
  EXPECT_EQ(status_of(client.read_to_end()), 200) << expectation;
  EXPECT_EQ(endpoint.take_sent(), std::vector<std::string>{"vemra://revit-event 5"});
}

INSTANTIATE_TEST_SUITE_P(Endpoint, ContinueExpectation,
                         ::testing::Values("100-Continue", "100-CONTINUE", "100-continue"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return vemra::testing::test_name(info.param);
                         });

class LongTarget : public ::testing::TestWithParam<std::size_t> {};

TEST_P(LongTarget, BeyondTheServersLengthLimitIsAnsweredLikeAnyWrongOne) {
  RunningEndpoint endpoint;
  const std::size_t length = GetParam();
  const std::string target = "/events/revit?" + std::string(length, 'x');
  const std::string answer = endpoint.exchange(post(endpoint.host(), "1", target));
  EXPECT_EQ(status_of(answer), 404) << length << "\n" << answer.substr(0, 200);
  EXPECT_TRUE(endpoint.take_sent().empty());
}

INSTANTIATE_TEST_SUITE_P(Endpoint, LongTarget, ::testing::Values(8000u, 9000u, 70000u),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           return std::to_string(info.param) + "_bytes";
                         });

TEST(Endpoint, FailsToBindAPortThatIsTaken) {
  RunningEndpoint first;
  ASSERT_TRUE(first.bound());
  EndpointOptions options;
  options.port = first.port();
  options.emit = [](const std::string&, const desktop::Json&) -> Status { return {}; };
  EventEndpoint second(options);
  const auto bound = second.bind();
  ASSERT_FALSE(bound.ok());
  EXPECT_EQ(bound.error().message, testing::ADDRESS_IN_USE_TEXT);
}

TEST(RevitServer, ReportsTheTakenPortOnOneStandardErrorLineAndEnds) {
  // A first copy holds 47823, unless another program already does: either
  // way the server cannot have it.
  EndpointOptions options;
  options.emit = [](const std::string&, const desktop::Json&) -> Status { return {}; };
  EventEndpoint first(options);
  (void)first.bind();

  testing::CapturedStderr captured;
  auto app = std::make_shared<testing::FakeApp>();
  revit_server(app);  // returns: the thread would end here
  EXPECT_EQ(captured.text(), std::string("[revit_server] não deu pra escutar na porta 47823: ") +
                                 testing::ADDRESS_IN_USE_TEXT + "\n");
  EXPECT_EQ(app.use_count(), 1);
}

}  // namespace
}  // namespace vemra::revit_watcher
