#include <arpa/inet.h>
#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "os/http_body.hpp"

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

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  const std::size_t bytes = size * count;
  return static_cast<HttpBody*>(user)->take(data, bytes) ? bytes : 0;
}

}  // namespace

// curl is not asked for an agent: its requests go without one.
Status http_get(const std::string& url, HttpBody& sink, const std::string& /*agent*/) {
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

}  // namespace vemra::os
