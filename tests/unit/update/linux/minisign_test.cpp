// Signatures made by the real minisign tool, checked by our verifier.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "desktop/update/minisign.hpp"
#include "support/files.hpp"
#include "support/linux/child_process.hpp"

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

TEST_F(MinisignSignatures, BothAlgorithmsVerifyAndGiveTheTrustedComment) {
  for (bool legacy : {false, true}) {
    auto verified = verify(sign("ours", legacy), key("ours"));
    ASSERT_TRUE(verified) << (legacy ? "legacy: " : "prehashed: ") << verified.error().message;
    EXPECT_EQ(verified.value().trusted_comment, "version:0.4.3");
  }
}

TEST_F(MinisignSignatures, TheBase64FormsOfKeyAndSignatureAreRead) {
  // The updater settings and the manifest carry the files' texts Base64-encoded.
  auto encoded_key = parse_public_key(base64(read_text(dir() / "ours.pub")));
  ASSERT_TRUE(encoded_key) << encoded_key.error().message;
  auto verified = verify(base64(sign("ours")), encoded_key.value());
  EXPECT_TRUE(verified) << verified.error().message;
}

TEST_F(MinisignSignatures, RefusesEveryMismatch) {
  const std::string good = sign("ours");
  const std::string legacy = sign("ours", true);
  // A key with our key id but another key's bytes: the id alone proves nothing.
  PublicKey impostor = key("other");
  impostor.key_id = key("ours").key_id;
  auto replace_line = [](std::string text, int line, const std::string& with) {
    std::size_t start = 0;
    for (int i = 0; i < line; ++i) start = text.find('\n', start) + 1;
    return text.replace(start, text.find('\n', start) - start, with);
  };
  auto altered_byte = [](std::string text, int line) {
    std::size_t at = 0;
    for (int i = 0; i < line; ++i) at = text.find('\n', at) + 1;
    at += 20;
    text[at] = text[at] == 'A' ? 'B' : 'A';
    return text;
  };

  struct Case {
    const char* name;
    std::string signature;
    PublicKey key;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"signed with another key", sign("other"), key("ours"), "another key"},
      {"verified with another key", good, key("other"), "another key"},
      {"the right key id, the wrong key", good, impostor, "does not match"},
      {"the legacy form, the wrong key", legacy, impostor, "does not match"},
      {"truncated", good.substr(0, good.size() / 2), key("ours"), "signature"},
      {"no global signature", replace_line(good, 3, ""), key("ours"), "malformed"},
      {"malformed signature line", replace_line(good, 1, "not base64!"), key("ours"), "malformed"},
      {"altered signature", altered_byte(good, 1), key("ours"), "signature"},
      {"altered trusted comment", replace_line(good, 2, "trusted comment: version:9.9.9"),
       key("ours"), "trusted comment"},
      {"empty", "", key("ours"), "not a minisign signature"},
      {"Base64 of something else", base64("hello"), key("ours"), "not a minisign signature"},
  };
  for (const Case& c : cases) {
    auto verified = verify(c.signature, c.key);
    ASSERT_FALSE(verified) << c.name;
    EXPECT_NE(verified.error().message.find(c.error), std::string::npos)
        << c.name << ": " << verified.error().message;
  }
}

TEST_F(MinisignSignatures, OneAlteredByteOfThePackageIsRefused) {
  for (bool legacy : {false, true}) {
    const std::string signature = sign("ours", legacy);
    std::string bytes = read_text(package_);
    bytes[5000] ^= 1;
    write_text(package_, bytes);
    auto verified = verify(signature, key("ours"));
    ASSERT_FALSE(verified) << (legacy ? "legacy" : "prehashed");
    EXPECT_NE(verified.error().message.find("does not match the file"), std::string::npos);
    bytes[5000] ^= 1;
    write_text(package_, bytes);
  }
}

TEST(MinisignPublicKey, RefusesWhatIsNoPublicKey) {
  for (const char* text :
       {"", "untrusted comment: x\n", "untrusted comment: x\nAAAA\n", "bm90IGEga2V5"}) {
    EXPECT_FALSE(parse_public_key(text)) << text;
  }
}

}  // namespace
}  // namespace vemra::desktop::update
