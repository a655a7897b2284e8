#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "context/embedded_assets.hpp"
#include "desktop/decoded_assets.hpp"
#include "desktop/embedded_assets.hpp"
#include "support/row_name.hpp"

namespace vemra::desktop {
namespace {

const std::filesystem::path kDist = std::filesystem::path(VEMRA_BUILD_DIR) / "frontend-dist";

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const context::EmbeddedAssets& assets() {
  return context::EMBEDDED_ASSETS;
}

TEST(EmbeddedAssets, HoldsTheFourFilesInOrder) {
  ASSERT_EQ(assets().entries.size(), 4u);
  const std::string script(assets().entries[0].path);
  const std::string sheet(assets().entries[2].path);
  EXPECT_TRUE(script.starts_with("/assets/index-") && script.ends_with(".js")) << script;
  EXPECT_EQ(assets().entries[1].path, "/index.html");
  EXPECT_TRUE(sheet.starts_with("/assets/index-") && sheet.ends_with(".css")) << sheet;
  EXPECT_EQ(assets().entries[3].path, "/favicon.svg");
}

TEST(EmbeddedAssets, ServesTheBuiltBytesWithTheirContentType) {
  const std::string types[] = {"text/javascript", "text/html", "text/css", "image/svg+xml"};
  for (std::size_t i = 0; i < assets().entries.size(); ++i) {
    const std::string path(assets().entries[i].path);
    auto served = serve_embedded_asset(assets(), path);
    ASSERT_TRUE(served.has_value()) << path;
    EXPECT_EQ(served->content_type, types[i]) << path;
    EXPECT_EQ(served->bytes, read_file(kDist / path.substr(1))) << path;
  }
}

TEST(EmbeddedAssets, PageRefersToTheEmbeddedScriptAndSheet) {
  auto page = serve_embedded_asset(assets(), "/index.html");
  ASSERT_TRUE(page.has_value());
  const std::string html(page->bytes.begin(), page->bytes.end());
  EXPECT_NE(html.find("<html lang=\"pt-BR\">"), std::string::npos);
  EXPECT_NE(html.find("src=\"" + std::string(assets().entries[0].path) + "\""), std::string::npos);
  EXPECT_NE(html.find("href=\"" + std::string(assets().entries[2].path) + "\""), std::string::npos);
  EXPECT_NE(html.find("<div id=\"root\"></div>"), std::string::npos);
}

struct UnknownPathCase {
  const char* name;
  const char* path;
};

const UnknownPathCase kUnknownPaths[] = {
    {"a file that is not there", "/missing.js"},
    {"a folder", "/assets/"},
    {"no leading slash", "index.html"},
    {"another letter case", "/INDEX.HTML"},
};

class UnknownAssetPath : public ::testing::TestWithParam<UnknownPathCase> {};

TEST_P(UnknownAssetPath, ServesNothing) {
  const char* path = GetParam().path;
  EXPECT_FALSE(serve_embedded_asset(assets(), path).has_value()) << path;
}

INSTANTIATE_TEST_SUITE_P(EmbeddedAssets, UnknownAssetPath, ::testing::ValuesIn(kUnknownPaths),
                         vemra::testing::RowName{});

TEST(EmbeddedAssets, TheRootServesThePage) {
  auto root = serve_embedded_asset(assets(), "/");
  ASSERT_TRUE(root.has_value());
  EXPECT_EQ(root->content_type, "text/html");
}

TEST(DecodedAssets, DecompressesEachFileOnceAndServesTheSameBytesAfterwards) {
  const DecodedAssets decoded(assets());
  for (const auto& entry : assets().entries) {
    auto first = decoded.find(entry.path);
    ASSERT_NE(first, nullptr) << entry.path;
    EXPECT_EQ(first->bytes, serve_embedded_asset(assets(), entry.path)->bytes) << entry.path;
    EXPECT_EQ(first->content_type, content_type_for_path(entry.path)) << entry.path;
    EXPECT_EQ(decoded.find(entry.path), first) << "decoded again: " << entry.path;
  }
  EXPECT_EQ(decoded.find("/"), decoded.find("/index.html"));
  for (const char* path : {"/missing.js", "index.html", "/INDEX.HTML"}) {
    EXPECT_EQ(decoded.find(path), nullptr) << path;
  }
}

}  // namespace
}  // namespace vemra::desktop
