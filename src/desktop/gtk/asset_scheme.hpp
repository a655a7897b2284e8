#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "context/app_context.hpp"

namespace vemra::desktop::gtk {

// The custom URL scheme the embedded pages are served from.
inline constexpr const char* ASSET_SCHEME = "tandem";
inline constexpr const char* ASSET_ORIGIN = "tandem://localhost";

// Registers the scheme on the web context, as a secure one (so that the page is
// a secure context with Web Crypto), serving the embedded assets.
void register_asset_scheme(WebKitWebContext* context, const context::EmbeddedAssets* assets);

// The address of a page of the embedded assets ("index.html" -> tandem://localhost/index.html).
std::string asset_url(std::string_view relative);

// Whether an address belongs to the embedded assets' origin.
bool is_asset_url(std::string_view url);

}  // namespace vemra::desktop::gtk
