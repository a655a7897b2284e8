#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/app_context.hpp"

namespace vemra::desktop {

struct ServedAsset {
  std::string content_type;
  std::vector<std::uint8_t> bytes;
};

// Looks an embedded file up by its exact path ("/" stands for "/index.html"),
// decompresses it and gives its content type; nothing for an unknown path or
// bytes that do not decompress.
std::optional<ServedAsset> serve_embedded_asset(const context::EmbeddedAssets& assets,
                                                std::string_view path);

std::string content_type_for_path(std::string_view path);

// The embedded file's path a request path names: "/" and "" name "/index.html".
std::string_view asset_path(std::string_view request_path);

}  // namespace vemra::desktop
