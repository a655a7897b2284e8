#pragma once

#include <future>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "context/app_context.hpp"
#include "desktop/embedded_assets.hpp"

namespace vemra::desktop {

// The embedded files, each decompressed once for the program's life. The
// decoding starts on a thread of its own when this is built, so that the
// page's first requests, which come once the web process is up, find the
// files ready; a request that comes sooner waits for it.
class DecodedAssets {
 public:
  explicit DecodedAssets(const context::EmbeddedAssets& assets);
  DecodedAssets(const DecodedAssets&) = delete;
  DecodedAssets& operator=(const DecodedAssets&) = delete;

  // The file at that exact path ("/" stands for "/index.html"), the same
  // bytes at every call; null for an unknown path or bytes that did not
  // decompress.
  std::shared_ptr<const ServedAsset> find(std::string_view path) const;

 private:
  using Files = std::map<std::string, std::shared_ptr<const ServedAsset>, std::less<>>;
  std::shared_future<Files> files_;
};

}  // namespace vemra::desktop
