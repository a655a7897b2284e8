/*
 * Tests that parse_version accepts only well-formed semantic versions and that is_newer orders
 * them by semantic version rules. Ordered pairs are checked in both directions, so a comparison
 * that answered true either way would fail. Equal pairs must be newer in neither direction, which
 * is how ignored build metadata is shown. Refused texts must make parse_version return a false
 * result.
 */
#include <gtest/gtest.h>

#include "desktop/update/version.hpp"
#include "support/row_name.hpp"

namespace vemra::desktop::update {
namespace {

using vemra::testing::test_name;

struct OrderCase {
  const char* lower;
  const char* higher;
};

class VersionOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(VersionOrder, FollowsSemanticVersionRules) {
  const OrderCase& c = GetParam();
  auto lower = parse_version(c.lower);
  auto higher = parse_version(c.higher);
  ASSERT_TRUE(lower && higher) << c.lower << " " << c.higher;
  // The results are dereferenced only after the ASSERT above has shown both parsed.
  EXPECT_TRUE(is_newer(*higher, *lower)) << c.higher << " > " << c.lower;
  // The reverse check catches a comparison that calls every pair newer.
  EXPECT_FALSE(is_newer(*lower, *higher)) << c.lower << " < " << c.higher;
}

INSTANTIATE_TEST_SUITE_P(
    Version, VersionOrder,
    ::testing::Values(OrderCase{"0.4.2", "0.4.3"},
                      OrderCase{"0.4.2", "0.4.10"},  // numbers, not text
                      OrderCase{"0.9.9", "0.10.0"}, OrderCase{"1.9.9", "10.0.0"},
                      OrderCase{"1.0.0-rc.1", "1.0.0"},  // a pre-release precedes its release
                      OrderCase{"1.0.0-alpha", "1.0.0-alpha.1"},
                      OrderCase{"1.0.0-alpha.1", "1.0.0-alpha.beta"},  // numbers precede words
                      OrderCase{"1.0.0-beta.2", "1.0.0-beta.11"},
                      OrderCase{"1.0.0-rc.1", "1.0.0-rc.2"}, OrderCase{"0.4.2", "0.4.3-rc.1"}),
    [](const ::testing::TestParamInfo<OrderCase>& info) {
      // The joined text, such as "0.4.2 before 0.4.3", holds dots, blanks and hyphens that a gtest
      // name cannot have, so it goes through test_name.
      return test_name(std::string(info.param.lower) + " before " + info.param.higher);
    });

struct EqualCase {
  const char* name;
  const char* a;
  const char* b;
};

class VersionEqual : public ::testing::TestWithParam<EqualCase> {};

TEST_P(VersionEqual, IsNotNewerAndBuildMetadataIsIgnored) {
  const char* a = GetParam().a;
  const char* b = GetParam().b;
  auto va = parse_version(a);
  auto vb = parse_version(b);
  ASSERT_TRUE(va && vb) << a << " " << b;
  // Neither direction may count as newer, so the two versions rank equal.
  EXPECT_FALSE(is_newer(*va, *vb)) << a << " " << b;
  EXPECT_FALSE(is_newer(*vb, *va)) << a << " " << b;
}

INSTANTIATE_TEST_SUITE_P(
    Version, VersionEqual,
    ::testing::Values(EqualCase{"same text", "0.4.2", "0.4.2"},
                      EqualCase{"build on the release", "0.4.2+build.7", "0.4.2"},
                      EqualCase{"build on the pre release", "1.0.0-rc.1", "1.0.0-rc.1+x"}),
    vemra::testing::RowName{});

struct RefusedCase {
  const char* name;
  const char* text;
};

class VersionRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(VersionRefused, IsNoSemanticVersion) {
  const char* text = GetParam().text;
  EXPECT_FALSE(parse_version(text)) << '"' << text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Version, VersionRefused,
    ::testing::Values(RefusedCase{"empty", ""}, RefusedCase{"two numbers", "0.4"},
                      RefusedCase{"four numbers", "0.4.2.1"}, RefusedCase{"letter v", "v0.4.2"},
                      RefusedCase{"leading zero in major", "00.4.2"},
                      RefusedCase{"leading zero in minor", "0.04.2"},
                      RefusedCase{"empty pre release", "0.4.2-"},
                      RefusedCase{"empty pre release part", "0.4.2-rc..1"},
                      RefusedCase{"leading zero in pre release number", "0.4.2-01"},
                      RefusedCase{"empty build", "0.4.2+"},
                      RefusedCase{"letter for a number", "0.4.x"},
                      RefusedCase{"space before", " 0.4.2"}, RefusedCase{"space after", "0.4.2 "},
                      RefusedCase{"negative", "-1.4.2"},
                      RefusedCase{"number beyond any integer", "99999999999999999999.0.0"}),
    vemra::testing::RowName{});

}  // namespace
}  // namespace vemra::desktop::update
