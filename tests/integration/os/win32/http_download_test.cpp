// The updater's HTTP client in the real WinHTTP (under Wine), against a
// server on loopback.
#include <gtest/gtest.h>
#include <httplib.h>

#include <mutex>
#include <string>
#include <thread>

#include "os/http_download.hpp"
#include "support/files.hpp"
#include "support/row_name.hpp"

namespace vemra::os {
namespace {

constexpr const char* kAgent = "Vemra Tandem test";

class HttpServer {
 public:
  HttpServer() {
    server_.Get("/small", [this](const httplib::Request& request, httplib::Response& response) {
      {
        std::lock_guard lock(mutex_);
        agent_ = request.get_header_value("User-Agent");
      }
      response.set_content("{\"version\":\"0.5.0\"}", "application/json");
    });
    server_.Get("/large", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(std::string(4096, 'x'), "application/octet-stream");
    });
    // No length given: the limit holds while the body arrives.
    server_.Get("/streamed", [](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider("application/octet-stream",
                                            [](std::size_t, httplib::DataSink& sink) {
                                              const std::string chunk(1000, 'y');
                                              for (int i = 0; i < 5; ++i)
                                                sink.write(chunk.data(), chunk.size());
                                              sink.done();
                                              return true;
                                            });
    });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
      response.status = 404;
    });
    server_.Get("/to-plain", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("/small");
    });
    // Bound and listening here: requests wait in the backlog until it serves.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~HttpServer() {
    server_.stop();
    thread_.join();
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // The user agent of the last request for /small.
  std::string agent() const {
    std::lock_guard lock(mutex_);
    return agent_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::string agent_;
  std::thread thread_;
};

struct RefusedUrlCase {
  const char* name;
  const char* url;
};

class RefusedUrl : public ::testing::TestWithParam<RefusedUrlCase> {};

// Plain HTTP only to this computer.
TEST_P(RefusedUrl, IsNotAsked) {
  const char* url = GetParam().url;
  auto got = http_get_text(url, 1024, kAgent);
  ASSERT_FALSE(got) << url;
  EXPECT_NE(got.error().message.find("refused address"), std::string::npos)
      << url << ": " << got.error().message;
}

INSTANTIATE_TEST_SUITE_P(
    WinHttpDownload, RefusedUrl,
    ::testing::Values(RefusedUrlCase{"another host", "http://example.test/latest.json"},
                      RefusedUrlCase{"host that starts like loopback", "http://127.evil.test/x"},
                      RefusedUrlCase{"loopback address as a subdomain",
                                     "http://127.0.0.1.evil.test/x"},
                      RefusedUrlCase{"ftp", "ftp://127.0.0.1/x"},
                      RefusedUrlCase{"file", "file:///C:/windows/win.ini"},
                      RefusedUrlCase{"not a url", "not a url"}),
    vemra::testing::RowName{});

TEST(WinHttpDownload, BodiesWithinTheirLimitArrive) {
  HttpServer server;
  auto small = http_get_text(server.url("/small"), 1024, kAgent);
  ASSERT_TRUE(small) << small.error().message;
  EXPECT_EQ(small.value(), "{\"version\":\"0.5.0\"}");
  EXPECT_EQ(server.agent(), kAgent) << "the request does not name the caller's program";

  testing::TempFolder folder;
  const auto file = folder.path() / "pacote.exe";
  ASSERT_TRUE(http_download_file(server.url("/large"), file, 4096, kAgent));
  EXPECT_EQ(testing::read_text(file), std::string(4096, 'x'));
}

struct FailedBodyCase {
  const char* name;
  const char* path;
  const char* error;
};

class FailedBody : public ::testing::TestWithParam<FailedBodyCase> {};

TEST_P(FailedBody, IsAnError) {
  const FailedBodyCase& c = GetParam();
  HttpServer server;
  auto got = http_get_text(server.url(c.path), 1024, kAgent);
  ASSERT_FALSE(got) << c.path;
  EXPECT_NE(got.error().message.find(c.error), std::string::npos)
      << c.path << ": " << got.error().message;
}

INSTANTIATE_TEST_SUITE_P(
    WinHttpDownload, FailedBody,
    ::testing::Values(
        FailedBodyCase{"over the limit", "/large", "larger than its limit"},
        FailedBodyCase{"streamed over the limit", "/streamed", "larger than its limit"},
        FailedBodyCase{"missing", "/missing", "the server answered 404"},
        FailedBodyCase{"redirect to plain http", "/to-plain", "refused redirect (HTTPS only)"}),
    vemra::testing::RowName{});

}  // namespace
}  // namespace vemra::os
