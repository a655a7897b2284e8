#include "os/http_download.hpp"

#include <fstream>

#include "os/http_body.hpp"

namespace vemra::os {

Result<std::string> http_get_text(const std::string& url, std::uintmax_t size_limit,
                                  const std::string& agent) {
  std::string text;
  HttpBody body{[&](const char* data, std::size_t size) {
                  text.append(data, size);
                  return true;
                },
                size_limit};
  if (auto done = http_get(url, body, agent); !done) return done.error();
  return text;
}

Status http_download_file(const std::string& url, const std::filesystem::path& file,
                          std::uintmax_t size_limit, const std::string& agent) {
  const std::string shown = reinterpret_cast<const char*>(file.u8string().c_str());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return Error{"cannot write " + shown};
  HttpBody body{[&](const char* data, std::size_t size) {
                  out.write(data, static_cast<std::streamsize>(size));
                  return static_cast<bool>(out);
                },
                size_limit};
  if (auto done = http_get(url, body, agent); !done) return done;
  out.flush();
  if (!out) return Error{"cannot write " + shown};
  return {};
}

}  // namespace vemra::os
