#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "os/result.hpp"

namespace vemra::os {

// HTTP GET for the updater. HTTPS with the system's certificate store and the
// peer and host name verified; plain http only to a loopback address (the
// local back end). At most five redirects, each to HTTPS. A status of 400 or
// above, a body larger than `size_limit`, a connection not made in 15 s or a
// transfer stalled for 30 s are errors. `agent` is the program's name, given
// as the request's user agent where the platform's client asks for one.
Result<std::string> http_get_text(const std::string& url, std::uintmax_t size_limit,
                                  const std::string& agent);

// The same request, its body written to `file` (replaced when it exists).
Status http_download_file(const std::string& url, const std::filesystem::path& file,
                          std::uintmax_t size_limit, const std::string& agent);

}  // namespace vemra::os
