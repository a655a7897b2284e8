#include "os/http_download.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace vemra::os {
namespace {

struct EasyCloser {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct UrlCloser {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

bool is_loopback_host(std::string_view host) {
  if (host == "localhost" || host == "[::1]") return true;
  in_addr address{};
  return inet_pton(AF_INET, std::string(host).c_str(), &address) == 1 &&
         (ntohl(address.s_addr) >> 24) == 127;
}

// Which schemes the first request may use: https always, http for loopback.
Result<const char*> allowed_protocols(const std::string& url) {
  std::unique_ptr<CURLU, UrlCloser> parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
    return Error{"refused address (not a valid address): " + url};
  }
  char* scheme = nullptr;
  char* host = nullptr;
  curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0);
  curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0);
  std::string scheme_text = scheme ? scheme : "";
  std::string host_text = host ? host : "";
  curl_free(scheme);
  curl_free(host);
  if (scheme_text == "https") return "https";
  if (scheme_text == "http" && is_loopback_host(host_text)) return "http";
  return Error{"refused address (HTTPS only, plain http only to this computer): " + url};
}

struct Sink {
  std::function<bool(const char*, std::size_t)> write;
  std::uintmax_t limit = 0;
  std::uintmax_t received = 0;
  bool over_limit = false;
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const std::size_t bytes = size * count;
  if (bytes > sink->limit - sink->received) {
    sink->over_limit = true;
    return 0;
  }
  sink->received += bytes;
  return sink->write(data, bytes) ? bytes : 0;
}

Status get(const std::string& url, Sink& sink) {
  static std::once_flag initialized;
  std::call_once(initialized, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  auto protocols = allowed_protocols(url);
  if (!protocols) return protocols.error();

  std::unique_ptr<CURL, EasyCloser> easy(curl_easy_init());
  if (!easy) return Error{"cannot start an HTTP request"};
  char error[CURL_ERROR_SIZE] = {};
  CURL* e = easy.get();
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, protocols.value());
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, 15L);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, 30L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.limit));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error);
  CURLcode code = curl_easy_perform(e);
  if (sink.over_limit || code == CURLE_FILESIZE_EXCEEDED) {
    return Error{"the download from " + url + " is larger than its limit"};
  }
  if (code != CURLE_OK) {
    return Error{"cannot download " + url + ": " +
                 (error[0] != '\0' ? std::string(error) : curl_easy_strerror(code))};
  }
  return {};
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

Result<std::string> http_get_text(const std::string& url, std::uintmax_t size_limit) {
  std::string body;
  Sink sink{[&](const char* data, std::size_t size) {
              body.append(data, size);
              return true;
            },
            size_limit};
  if (auto done = get(url, sink); !done) return done.error();
  return body;
}

Status http_download_file(const std::string& url, const std::filesystem::path& file,
                          std::uintmax_t size_limit) {
  std::unique_ptr<std::FILE, FileCloser> out(std::fopen(file.c_str(), "wb"));
  if (!out) return Error{"cannot write " + file.string()};
  Sink sink{[&](const char* data, std::size_t size) {
              return std::fwrite(data, 1, size, out.get()) == size;
            },
            size_limit};
  if (auto done = get(url, sink); !done) return done;
  if (std::fflush(out.get()) != 0) return Error{"cannot write " + file.string()};
  return {};
}

}  // namespace vemra::os
