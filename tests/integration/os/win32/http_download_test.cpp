// The updater's HTTP client in the real WinHTTP (under Wine), against a
// server on loopback.
#include <gtest/gtest.h>
#include <httplib.h>

#include <string>
#include <thread>

#include "os/http_download.hpp"
#include "support/files.hpp"

namespace vemra::os {
namespace {

class HttpServer {
 public:
  HttpServer() {
    server_.Get("/small", [](const httplib::Request&, httplib::Response& response) {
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

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

TEST(WinHttpDownload, PlainHttpOnlyToThisComputer) {
  for (const char* url :
       {"http://example.test/latest.json", "http://127.evil.test/x", "http://127.0.0.1.evil.test/x",
        "ftp://127.0.0.1/x", "file:///C:/windows/win.ini", "not a url"}) {
    auto got = http_get_text(url, 1024);
    ASSERT_FALSE(got) << url;
    EXPECT_NE(got.error().message.find("refused address"), std::string::npos)
        << url << ": " << got.error().message;
  }
}

TEST(WinHttpDownload, BodiesWithinTheirLimitArriveAndOthersAreErrors) {
  HttpServer server;
  auto small = http_get_text(server.url("/small"), 1024);
  ASSERT_TRUE(small) << small.error().message;
  EXPECT_EQ(small.value(), "{\"version\":\"0.5.0\"}");

  testing::TempFolder folder;
  const auto file = folder.path() / "pacote.exe";
  ASSERT_TRUE(http_download_file(server.url("/large"), file, 4096));
  EXPECT_EQ(testing::read_text(file), std::string(4096, 'x'));

  struct Case {
    const char* path;
    const char* error;
  } cases[] = {
      {"/large", "larger than its limit"},
      {"/streamed", "larger than its limit"},
      {"/missing", "the server answered 404"},
      {"/to-plain", "refused redirect (HTTPS only)"},
  };
  for (const auto& c : cases) {
    auto got = http_get_text(server.url(c.path), 1024);
    ASSERT_FALSE(got) << c.path;
    EXPECT_NE(got.error().message.find(c.error), std::string::npos)
        << c.path << ": " << got.error().message;
  }
}

}  // namespace
}  // namespace vemra::os
