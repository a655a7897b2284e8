#include "desktop/navigation_policy.hpp"

#include <gtest/gtest.h>

#include "desktop/asset_urls.hpp"
#include "support/row_name.hpp"

namespace vemra::desktop {
namespace {

struct NavigationCase {
  const char* name;
  const char* url;
  bool new_window;
  std::string current;
  Navigation expected;
};

class PanelNavigation : public ::testing::TestWithParam<NavigationCase> {};

TEST_P(PanelNavigation, KeepsThePanelOnItsOwnPagesAndSendsLinksToTheBrowser) {
  const std::vector<context::Capability> capabilities{context::panel_capability()};
  const NavigationCase& c = GetParam();
  EXPECT_EQ(decide_navigation(c.url, c.new_window, c.current, capabilities), c.expected)
      << c.url << (c.new_window ? " in a new window" : "") << " from " << c.current;
}

const std::string kOwn = "tandem://localhost/index.html";

const NavigationCase kNavigationCases[] = {
    {"own page", "tandem://localhost/index.html", false, kOwn, Navigation::allow},
    {"own host without a path", "tandem://localhost", false, "", Navigation::allow},
    {"blank page", "about:blank", false, kOwn, Navigation::allow},
    {"another site", "https://example.test/", false, kOwn, Navigation::refuse},
    {"host that starts like ours", "tandem://localhost.evil.test/", false, kOwn,
     Navigation::refuse},
    {"host longer than ours", "tandem://localhostx/", false, kOwn, Navigation::refuse},
    {"link to the web", "https://example.test/help", true, kOwn, Navigation::open_in_browser},
    {"mail link", "mailto:a@b.test", true, kOwn, Navigation::open_in_browser},
    {"phone link", "tel:+55119999", true, kOwn, Navigation::open_in_browser},
    {"link from a foreign page", "https://example.test/help", true, "https://example.test/",
     Navigation::refuse},
    {"file link", "file:///etc/passwd", true, kOwn, Navigation::refuse},
    {"script link", "javascript:alert(1)", true, kOwn, Navigation::refuse},
    {"own page in a new window", "tandem://localhost/index.html", true, kOwn, Navigation::refuse},
};

INSTANTIATE_TEST_SUITE_P(NavigationPolicy, PanelNavigation, ::testing::ValuesIn(kNavigationCases),
                         vemra::testing::RowName{});

TEST(AssetUrls, NameThePagesOfTheEmbeddedAssets) {
  EXPECT_EQ(asset_url("index.html"), "tandem://localhost/index.html");
  EXPECT_EQ(asset_url("//assets/a.js"), "tandem://localhost/assets/a.js");
  EXPECT_EQ(asset_url(""), "tandem://localhost/");
}

}  // namespace
}  // namespace vemra::desktop
