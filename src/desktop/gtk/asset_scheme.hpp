#pragma once

#include <webkit2/webkit2.h>

#include "desktop/decoded_assets.hpp"

namespace vemra::desktop::gtk {

// Registers the embedded assets' scheme on the web context as a secure one,
// serving the embedded assets.
void register_asset_scheme(WebKitWebContext* context, const DecodedAssets* assets);

}  // namespace vemra::desktop::gtk
