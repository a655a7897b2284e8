// Signatures made by the real minisign tool, checked by our verifier.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "desktop/update/minisign.hpp"
#include "support/files.hpp"
#include "support/linux/child_process.hpp"
#include "support/row_name.hpp"

namespace vemra::desktop::update {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::run_command;
using testing::shell_quoted;
using testing::write_text;

class MinisignSignatures : public ::testing::Test {
 protected:
  void SetUp() override {
    generate("ours");
    generate("other");
    write_text(package_, std::string(100000, 'p') + "end of package");
  }

  void generate(const std::string& name) {
    run_command("minisign -G -W -p " + shell_quoted(dir() / (name + ".pub")) + " -s " +
                shell_quoted(dir() / (name + ".key")) + " </dev/null >/dev/null 2>&1");
    ASSERT_TRUE(fs::exists(dir() / (name + ".pub"))) << "minisign -G made no key";
  }

  // The signature text minisign writes for the package.
  std::string sign(const std::string& key, bool legacy = false,
                   const std::string& trusted = "version:0.4.3") {
    const fs::path sig = dir() / "package.minisig";
    fs::remove(sig);
    run_command("minisign -S " + std::string(legacy ? "-l " : "") + "-s " +
                shell_quoted(dir() / (key + ".key")) + " -t '" + trusted + "' -m " +
                shell_quoted(package_) + " -x " + shell_quoted(sig) +
                " </dev/null >/dev/null 2>&1");
    std::string text = read_text(sig);
    EXPECT_FALSE(text.empty()) << "minisign -S made no signature";
    return text;
  }

  PublicKey key(const std::string& name) {
    auto parsed = parse_public_key(read_text(dir() / (name + ".pub")));
    EXPECT_TRUE(parsed) << parsed.error().message;
    return parsed ? parsed.value() : PublicKey{};
  }

  Result<VerifiedSignature> verify(const std::string& signature, const PublicKey& with) {
    return verify_file_signature(package_, signature, with);
  }

  const fs::path& dir() const { return folder_.path(); }

  testing::TempFolder folder_{"vemra-minisign"};
  fs::path package_ = folder_.path() / "package.tar.gz";
};

std::string base64(const std::string& text) {
  return run_command("printf %s '" + text + "' | base64 -w0");
}

// Each case once with the prehashed algorithm and once with the legacy one.
class MinisignAlgorithms : public MinisignSignatures, public ::testing::WithParamInterface<bool> {
 protected:
  bool legacy() const { return GetParam(); }
};

std::string algorithm_name(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "legacy" : "prehashed";
}

TEST_P(MinisignAlgorithms, VerifyAndGiveTheTrustedComment) {
  auto verified = verify(sign("ours", legacy()), key("ours"));
  ASSERT_TRUE(verified) << (legacy() ? "legacy: " : "prehashed: ") << verified.error().message;
  EXPECT_EQ(verified.value().trusted_comment, "version:0.4.3");
}

TEST_P(MinisignAlgorithms, RefuseOneAlteredByteOfThePackage) {
  const std::string signature = sign("ours", legacy());
  std::string bytes = read_text(package_);
  bytes[5000] ^= 1;
  write_text(package_, bytes);
  auto verified = verify(signature, key("ours"));
  ASSERT_FALSE(verified) << (legacy() ? "legacy" : "prehashed");
  EXPECT_NE(verified.error().message.find("does not match the file"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Minisign, MinisignAlgorithms, ::testing::Bool(), algorithm_name);

TEST_F(MinisignSignatures, TheBase64FormsOfKeyAndSignatureAreRead) {
  // The updater settings and the manifest carry the files' texts Base64-encoded.
  auto encoded_key = parse_public_key(base64(read_text(dir() / "ours.pub")));
  ASSERT_TRUE(encoded_key) << encoded_key.error().message;
  auto verified = verify(base64(sign("ours")), encoded_key.value());
  EXPECT_TRUE(verified) << verified.error().message;
}

std::string replace_line(std::string text, int line, const std::string& with) {
  std::size_t start = 0;
  for (int i = 0; i < line; ++i) start = text.find('\n', start) + 1;
  return text.replace(start, text.find('\n', start) - start, with);
}

std::string altered_byte(std::string text, int line) {
  std::size_t at = 0;
  for (int i = 0; i < line; ++i) at = text.find('\n', at) + 1;
  at += 20;
  text[at] = text[at] == 'A' ? 'B' : 'A';
  return text;
}

// The signatures and keys one case starts from.
struct Made {
  std::string good;
  std::string legacy;
  std::string by_other;
  PublicKey ours;
  PublicKey other;
  // A key with our key id but another key's bytes: the id alone proves nothing.
  PublicKey impostor;
};

struct MismatchCase {
  const char* name;
  std::string (*signature)(const Made&);
  PublicKey (*key)(const Made&);
  const char* error;
};

class MinisignMismatch : public MinisignSignatures,
                         public ::testing::WithParamInterface<MismatchCase> {
 protected:
  Made made() {
    Made m{sign("ours"), sign("ours", true), sign("other"),
           key("ours"),  key("other"),       key("other")};
    m.impostor.key_id = m.ours.key_id;
    return m;
  }
};

TEST_P(MinisignMismatch, IsRefused) {
  const MismatchCase& c = GetParam();
  const Made m = made();
  auto verified = verify(c.signature(m), c.key(m));
  ASSERT_FALSE(verified) << c.name;
  EXPECT_NE(verified.error().message.find(c.error), std::string::npos)
      << c.name << ": " << verified.error().message;
}

PublicKey ours(const Made& m) {
  return m.ours;
}

const MismatchCase kMismatchCases[] = {
    {"signed with another key", [](const Made& m) { return m.by_other; }, ours, "another key"},
    {"verified with another key", [](const Made& m) { return m.good; },
     [](const Made& m) { return m.other; }, "another key"},
    {"the right key id, the wrong key", [](const Made& m) { return m.good; },
     [](const Made& m) { return m.impostor; }, "does not match"},
    {"the legacy form, the wrong key", [](const Made& m) { return m.legacy; },
     [](const Made& m) { return m.impostor; }, "does not match"},
    {"truncated", [](const Made& m) { return m.good.substr(0, m.good.size() / 2); }, ours,
     "signature"},
    {"no global signature", [](const Made& m) { return replace_line(m.good, 3, ""); }, ours,
     "malformed"},
    {"malformed signature line",
     [](const Made& m) { return replace_line(m.good, 1, "not base64!"); }, ours, "malformed"},
    {"altered signature", [](const Made& m) { return altered_byte(m.good, 1); }, ours, "signature"},
    {"altered trusted comment",
     [](const Made& m) { return replace_line(m.good, 2, "trusted comment: version:9.9.9"); }, ours,
     "trusted comment"},
    {"empty", [](const Made&) { return std::string(); }, ours, "not a minisign signature"},
    {"Base64 of something else", [](const Made&) { return base64("hello"); }, ours,
     "not a minisign signature"},
};

INSTANTIATE_TEST_SUITE_P(Minisign, MinisignMismatch, ::testing::ValuesIn(kMismatchCases),
                         vemra::testing::RowName{});

struct KeyTextCase {
  const char* name;
  const char* text;
};

class MinisignPublicKeyText : public ::testing::TestWithParam<KeyTextCase> {};

TEST_P(MinisignPublicKeyText, RefusesWhatIsNoPublicKey) {
  const char* text = GetParam().text;
  EXPECT_FALSE(parse_public_key(text)) << text;
}

INSTANTIATE_TEST_SUITE_P(MinisignPublicKey, MinisignPublicKeyText,
                         ::testing::Values(KeyTextCase{"empty", ""},
                                           KeyTextCase{"comment alone", "untrusted comment: x\n"},
                                           KeyTextCase{"too short a key",
                                                       "untrusted comment: x\nAAAA\n"},
                                           KeyTextCase{"Base64 of something else", "bm90IGEga2V5"}),
                         vemra::testing::RowName{});

}  // namespace
}  // namespace vemra::desktop::update
