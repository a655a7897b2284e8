/*
 * Checks the keychain wrappers against a fake credential backend that keeps every stored
 * credential in a map and counts its calls. Each set writes one generic credential named by the
 * key plus a fixed suffix, with the value stored as UTF-16LE bytes; get reads that credential back
 * and delete removes it. The tests fix the naming rule, how each backend error kind maps to a
 * result, how blobs that do not decode are treated, and which inputs are refused before the
 * backend is ever called.
 */
#include "lib/keychain.hpp"

#include <gtest/gtest.h>

#include "support/fake_credentials.hpp"
#include "support/row_name.hpp"

namespace vemra::shell {
namespace {

using os::CredentialErrorKind;
using testing::FakeCredentialBackend;

TEST(Keychain, WritesTheGenericCredentialOfTheTable) {
  auto store = std::make_shared<FakeCredentialBackend>();
  ASSERT_TRUE(keychain_set("session-encryption-key", "ab", store));
  ASSERT_EQ(store->stored.size(), 1u);
  const auto& credential = store->stored.begin()->second;
  EXPECT_EQ(credential.target_name, "session-encryption-key.com.vemra.tandem");
  EXPECT_EQ(credential.user_name, "session-encryption-key");
  // The value is stored as little-endian UTF-16 with no terminating zero, so "ab" becomes
  // 'a',0,'b',0.
  EXPECT_EQ(credential.blob, (std::vector<std::uint8_t>{'a', 0, 'b', 0}));
  EXPECT_EQ(credential.target_alias, "");
  EXPECT_FALSE(credential.comment.empty());
  // The comment only has to be non-empty and within the platform's string limit, so its exact text
  // is not checked.
  EXPECT_LE(credential.comment.size(), os::CRED_MAX_STRING_LENGTH);
}

TEST(Keychain, TheKeyIsTakenExactlyAsReceived) {
  auto store = std::make_shared<FakeCredentialBackend>();
  // No trimming or case folding is done, so the spaces stay in the target name. An empty key still
  // gets a credential, named by the suffix alone.
  ASSERT_TRUE(keychain_set(" Key ", "1", store));
  ASSERT_TRUE(keychain_set("", "2", store));
  EXPECT_EQ(store->stored.count(" Key .com.vemra.tandem"), 1u);
  EXPECT_EQ(store->stored.count(".com.vemra.tandem"), 1u);
  // Lookup matches case exactly, so the lower-case " key " does not find " Key ".
  EXPECT_EQ(keychain_get(" key ", store), std::nullopt);
  EXPECT_EQ(keychain_get("", store), "2");
}

struct FailureCase {
  const char* name;
  CredentialErrorKind kind;
  bool set_fails;
  bool delete_fails;
};

class KeychainFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(KeychainFailure, MapsAsTheTableSays) {
  const FailureCase& c = GetParam();
  auto store = std::make_shared<FakeCredentialBackend>();
  // The fake fails every call with this kind, so get, set and delete all meet the same error.
  store->failure = os::CredentialError{c.kind, "store failure text"};
  EXPECT_EQ(keychain_get("k", store), std::nullopt);
  Status set = keychain_set("k", "secret-value", store);
  EXPECT_EQ(!set.ok(), c.set_fails);
  if (!set) {
    EXPECT_EQ(set.error().message, "store failure text");
  }
  // Set fails for every kind, but delete fails for every kind except no_entry. A missing
  // credential counts as already deleted.
  EXPECT_EQ(!keychain_delete("k", store).ok(), c.delete_fails);
}

INSTANTIATE_TEST_SUITE_P(
    Keychain, KeychainFailure,
    ::testing::Values(FailureCase{"no_entry", CredentialErrorKind::no_entry, true, false},
                      FailureCase{"no_access", CredentialErrorKind::no_access, true, true},
                      FailureCase{"platform_failure", CredentialErrorKind::platform_failure, true,
                                  true},
                      FailureCase{"bad_encoding", CredentialErrorKind::bad_encoding, true, true}),
    vemra::testing::RowName{});

struct BlobCase {
  const char* name;
  std::vector<std::uint8_t> blob;
};

class KeychainForeignBlob : public ::testing::TestWithParam<BlobCase> {};

TEST_P(KeychainForeignBlob, ThatIsNotUtf16ReadsAsNothingAndIsReplacedByASet) {
  auto store = std::make_shared<FakeCredentialBackend>();
  const char* target = "k.com.vemra.tandem";
  // This is a credential that something else wrote under the same target, with a blob that does
  // not decode as UTF-16.
  store->stored[target] = os::GenericCredential{target, "other", "", "", GetParam().blob};
  EXPECT_EQ(keychain_get("k", store), std::nullopt);
  // Set overwrites the foreign entry instead of failing on it.
  ASSERT_TRUE(keychain_set("k", "new", store));
  EXPECT_EQ(keychain_get("k", store), "new");
}

// In little-endian order, 0x00,0xD8 is the single unit 0xD800, a high surrogate with nothing after
// it. The last row opens with 0xDC00, a low surrogate with no high half before it.
INSTANTIATE_TEST_SUITE_P(Keychain, KeychainForeignBlob,
                         ::testing::Values(BlobCase{"odd length", {'a', 0, 'b'}},
                                           BlobCase{"high surrogate alone", {0x00, 0xD8}},
                                           BlobCase{"low surrogate first", {0x00, 0xDC, 'a', 0}}),
                         vemra::testing::RowName{});

TEST(Keychain, RefusesWhatIsBeyondTheLimitsWithoutCallingTheStore) {
  auto store = std::make_shared<FakeCredentialBackend>();
  // The key limit is 513 bytes and the value limit is 1280 UTF-16 code units, so each of these
  // strings is one past its limit.
  const std::string long_key(514, 'k');
  const std::string long_value(1281, 'v');
  // Each four-byte UTF-8 sequence becomes a surrogate pair in UTF-16. So 641 characters are
  // refused: the value limit counts code units, not characters.
  const std::string long_astral_value = [] {
    std::string text;
    for (int i = 0; i < 641; ++i) text += "\xF0\x9F\x8F\x97";  // 1282 code units
    return text;
  }();
  Status set_key = keychain_set(long_key, "v", store);
  ASSERT_FALSE(set_key);
  // The refusal names the key limit in its text.
  EXPECT_NE(set_key.error().message.find("513"), std::string::npos);
  EXPECT_FALSE(keychain_set("k", long_value, store));
  EXPECT_FALSE(keychain_set("k", long_astral_value, store));
  EXPECT_EQ(keychain_get(long_key, store), std::nullopt);
  EXPECT_FALSE(keychain_delete(long_key, store));
  // Every refusal above happens before the backend is reached, and this includes get and delete
  // with the long key.
  EXPECT_EQ(store->calls, 0);

  // At the limits exactly: stored.
  EXPECT_TRUE(keychain_set(std::string(513, 'k'), std::string(1280, 'v'), store));
  // The key's limit counts UTF-8 bytes: 489 characters, 513 bytes, fit; one more "ç" does not.
  std::string key(465, 'k');
  for (int i = 0; i < 24; ++i) key += "\xC3\xA7";
  EXPECT_TRUE(keychain_set(key, "v", store));
  EXPECT_FALSE(keychain_set(key + "\xC3\xA7", "v", store));
}

TEST(Keychain, RefusesAKeyTheStoreCannotName) {
  auto store = std::make_shared<FakeCredentialBackend>();
  // These are an embedded NUL in the key, a key byte that is not valid UTF-8, and a value cut off
  // inside a two-byte sequence. None of them can be converted, so each is refused without a
  // backend call.
  EXPECT_FALSE(keychain_set(std::string("a\0b", 3), "v", store));
  EXPECT_FALSE(keychain_set("\xFF", "v", store));
  EXPECT_FALSE(keychain_set("k", "\xC3", store));
  EXPECT_EQ(store->calls, 0);
}

}  // namespace
}  // namespace vemra::shell
