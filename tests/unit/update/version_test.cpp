#include <gtest/gtest.h>

#include "desktop/update/version.hpp"

namespace vemra::desktop::update {
namespace {

TEST(Version, OrdersBySemanticVersionRules) {
  struct Case {
    const char* lower;
    const char* higher;
  };
  for (const Case& c : {
           Case{"0.4.2", "0.4.3"},
           Case{"0.4.2", "0.4.10"},  // numbers, not text
           Case{"0.9.9", "0.10.0"},
           Case{"1.9.9", "10.0.0"},
           Case{"1.0.0-rc.1", "1.0.0"},  // a pre-release precedes its release
           Case{"1.0.0-alpha", "1.0.0-alpha.1"},
           Case{"1.0.0-alpha.1", "1.0.0-alpha.beta"},  // numbers precede words
           Case{"1.0.0-beta.2", "1.0.0-beta.11"},
           Case{"1.0.0-rc.1", "1.0.0-rc.2"},
           Case{"0.4.2", "0.4.3-rc.1"},
       }) {
    auto lower = parse_version(c.lower);
    auto higher = parse_version(c.higher);
    ASSERT_TRUE(lower && higher) << c.lower << " " << c.higher;
    EXPECT_TRUE(is_newer(*higher, *lower)) << c.higher << " > " << c.lower;
    EXPECT_FALSE(is_newer(*lower, *higher)) << c.lower << " < " << c.higher;
  }
}

TEST(Version, EqualIsNotNewerAndBuildMetadataIsIgnored) {
  for (auto [a, b] : {std::pair{"0.4.2", "0.4.2"}, std::pair{"0.4.2+build.7", "0.4.2"},
                      std::pair{"1.0.0-rc.1", "1.0.0-rc.1+x"}}) {
    auto va = parse_version(a);
    auto vb = parse_version(b);
    ASSERT_TRUE(va && vb) << a << " " << b;
    EXPECT_FALSE(is_newer(*va, *vb)) << a << " " << b;
    EXPECT_FALSE(is_newer(*vb, *va)) << a << " " << b;
  }
}

TEST(Version, RefusesTextThatIsNoSemanticVersion) {
  for (const char* text :
       {"", "0.4", "0.4.2.1", "v0.4.2", "00.4.2", "0.04.2", "0.4.2-", "0.4.2-rc..1", "0.4.2-01",
        "0.4.2+", "0.4.x", " 0.4.2", "0.4.2 ", "-1.4.2", "99999999999999999999.0.0"}) {
    EXPECT_FALSE(parse_version(text)) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace vemra::desktop::update
