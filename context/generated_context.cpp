#include <array>
#include <string>

#include "context/app_context.hpp"
#include "context/build_settings.hpp"
#include "context/product.hpp"
#include "context/window_icon.hpp"

namespace vemra::context {
namespace {

constexpr const char* kIdentifier = "com.vemra.tandem";
constexpr const char* kReleaseManifestPath =
    "/storage/v1/object/public/tandem-releases/latest.json";

WindowConfig panel_window() {
  WindowConfig w;
  w.label = "panel";
  w.url = "index.html";
  w.title = PRODUCT_NAME;
  w.width = 360;
  w.height = 540;
  w.min_width = 360;
  w.min_height = 540;
  w.resizable = false;
  w.transparent = true;
  w.visible = false;
  w.decorations = false;
  w.always_on_top = true;
  w.skip_taskbar = true;
  return w;
}

// Kept in the executable whatever the optimiser folds: the release step's
// sign check reads the version there.
[[gnu::used]] const std::array<char, sizeof(build_settings::version_record)> kVersionRecord =
    std::to_array(build_settings::version_record);

}  // namespace

AppContext generated_context(const EmbeddedAssets& assets) {
  AppContext ctx;
  ctx.product_name = PRODUCT_NAME;
  ctx.version = build_settings::version;
  ctx.identifier = kIdentifier;
  ctx.windows.push_back(panel_window());
  ctx.build.frontend_dist = "../dist";
  ctx.build.dev_url = "http://localhost:1420";
  ctx.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                      "icons/icon.icns", "icons/icon.ico"};
  ctx.updater.endpoints = {std::string(build_settings::backend_address) + kReleaseManifestPath};
  ctx.updater.pubkey = build_settings::update_pubkey;
  ctx.package_info =
      PackageInfo{PRODUCT_NAME,
                  SemanticVersion{build_settings::version_major, build_settings::version_minor,
                                  build_settings::version_patch},
                  "Vemra", "Companheiro de bandeja do Vemra", "vemra-tandem"};
  ctx.default_window_icon = draw_default_window_icon();
  ctx.assets = assets;
  ctx.capabilities.push_back(panel_capability());
  return ctx;
}

}  // namespace vemra::context
