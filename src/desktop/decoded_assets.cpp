#include "desktop/decoded_assets.hpp"

namespace vemra::desktop {
DecodedAssets::DecodedAssets(const context::EmbeddedAssets& assets)
    : files_(std::async(std::launch::async | std::launch::deferred, [assets] {
               Files files;
               for (const auto& entry : assets.entries) {
                 if (auto served = serve_embedded_asset(assets, entry.path)) {
                   files.emplace(entry.path,
                                 std::make_shared<const ServedAsset>(std::move(*served)));
                 }
               }
               return files;
             }).share()) {}

std::shared_ptr<const ServedAsset> DecodedAssets::find(std::string_view path) const {
  const Files& files = files_.get();
  auto it = files.find(asset_path(path));
  return it == files.end() ? nullptr : it->second;
}

}  // namespace vemra::desktop
