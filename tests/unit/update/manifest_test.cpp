/*
 * Tests that parse_manifest reads an update manifest's version, notes, publication date and
 * per-platform packages from JSON text, and that platform_entry finds one platform's url and
 * signature. Both calls return a result that tests as true on success and otherwise holds an error
 * whose message is checked for the key or problem it names. Refusals are table-driven: each row
 * gives a manifest text and a fragment the error message must contain, with RowName passed as the
 * suite's name generator.
 */
#include <gtest/gtest.h>

#include "desktop/update/manifest.hpp"
#include "support/row_name.hpp"

namespace vemra::desktop::update {
namespace {

// The notes hold non-ASCII letters, so the check on them shows the text comes back byte for byte.
constexpr const char* kManifest = R"({
  "version": "0.4.3", "notes": "Correções", "pub_date": "2026-12-16T12:00:00Z",
  "platforms": {
    "linux-x86_64": {"url": "https://x.test/a.tar.gz", "signature": "c2ln"},
    "windows-x86_64": {"url": "https://x.test/a.exe", "signature": "d2lu"}
  }
})";

TEST(Manifest, ReadsTheReleaseAndEachPlatformsPackage) {
  auto manifest = parse_manifest(kManifest);
  // ASSERT ends the test before value() is read on a failed parse, and prints the parser's own
  // message.
  ASSERT_TRUE(manifest) << manifest.error().message;
  EXPECT_EQ(manifest.value().version, "0.4.3");
  EXPECT_EQ(manifest.value().notes, "Correções");
  EXPECT_EQ(manifest.value().pub_date, "2026-12-16T12:00:00Z");
  auto linux_entry = platform_entry(manifest.value(), "linux-x86_64");
  ASSERT_TRUE(linux_entry);
  EXPECT_EQ(linux_entry.value().url, "https://x.test/a.tar.gz");
  EXPECT_EQ(linux_entry.value().signature, "c2ln");
  EXPECT_EQ(platform_entry(manifest.value(), "windows-x86_64").value().url, "https://x.test/a.exe");
}

TEST(Manifest, NotesAndDateMayBeAbsentOrNull) {
  // Notes given as null and a date left out both read as empty text, and an empty platforms object
  // is still accepted.
  auto manifest = parse_manifest(R"({"version":"1.0.0","notes":null,"platforms":{}})");
  ASSERT_TRUE(manifest) << manifest.error().message;
  EXPECT_EQ(manifest.value().notes, "");
  EXPECT_EQ(manifest.value().pub_date, "");
}

TEST(Manifest, NoEntryForThePlatformIsAnError) {
  auto manifest = parse_manifest(R"({"version":"1.0.0","platforms":{"darwin-aarch64":
      {"url":"https://x.test/a","signature":"s"}}})");
  ASSERT_TRUE(manifest);
  auto entry = platform_entry(manifest.value(), "linux-x86_64");
  ASSERT_FALSE(entry);
  // The lookup error must name the platform that was asked for, not only say that one is missing.
  EXPECT_NE(entry.error().message.find("linux-x86_64"), std::string::npos);
}

struct RefusedManifest {
  const char* name;
  const char* text;
  const char* named;  // what the error names
};

class ManifestRefused : public ::testing::TestWithParam<RefusedManifest> {};

TEST_P(ManifestRefused, ForMissingKeysAndWrongTypes) {
  const RefusedManifest& c = GetParam();
  auto manifest = parse_manifest(c.text);
  ASSERT_FALSE(manifest) << c.text;
  // The fragment may sit anywhere in the message; on failure the text and the full message are
  // printed.
  EXPECT_NE(manifest.error().message.find(c.named), std::string::npos)
      << c.text << ": " << manifest.error().message;
}

// Rows cover broken JSON (empty and cut off), a non-object top level, each required key missing or
// of the wrong type, and faults inside one platform's entry.
INSTANTIATE_TEST_SUITE_P(
    Manifest, ManifestRefused,
    ::testing::Values(
        RefusedManifest{"empty text", "", "JSON"},
        RefusedManifest{"cut text", "{\"version\":", "JSON"},
        RefusedManifest{"array", "[]", "object"},
        RefusedManifest{"version missing", R"({"platforms":{}})", "\"version\" is missing"},
        RefusedManifest{"version not a text", R"({"version":4,"platforms":{}})",
                        "\"version\" is not a text"},
        RefusedManifest{"platforms missing", R"({"version":"1.0.0"})", "\"platforms\" is missing"},
        RefusedManifest{"platforms not an object", R"({"version":"1.0.0","platforms":[]})",
                        "\"platforms\" is not an object"},
        RefusedManifest{"notes not a text", R"({"version":"1.0.0","notes":3,"platforms":{}})",
                        "\"notes\" is not a text"},
        RefusedManifest{"platform entry not an object",
                        R"({"version":"1.0.0","platforms":{"linux-x86_64":"u"}})", "not an object"},
        RefusedManifest{"url missing",
                        R"({"version":"1.0.0","platforms":{"linux-x86_64":{"signature":"s"}}})",
                        "\"url\" is missing"},
        RefusedManifest{
            "signature not a text",
            R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"u","signature":1}}})",
            "\"signature\" is not a text"}),
    vemra::testing::RowName{});

}  // namespace
}  // namespace vemra::desktop::update
