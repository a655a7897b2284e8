#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "os/result.hpp"

namespace vemra::os {

// Where the body of one download goes, within its size limit.
struct HttpBody {
  std::function<bool(const char*, std::size_t)> write;
  std::uintmax_t limit = 0;
  std::uintmax_t received = 0;
  bool over_limit = false;

  // Passes the next bytes on; false when they go past the limit (then
  // `over_limit` is set) or cannot be kept.
  bool take(const char* data, std::size_t size) {
    if (size > limit - received) {
      over_limit = true;
      return false;
    }
    received += size;
    return write(data, size);
  }
};

// The platform's GET of `url` under the rules of os/http_download.hpp, its
// body handed to `body` as it arrives, made as `agent`.
Status http_get(const std::string& url, HttpBody& body, const std::string& agent);

}  // namespace vemra::os
