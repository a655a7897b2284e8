#pragma once

// The behaviour every credential backend owes the keychain commands, run
// against the system's real store. A suite that includes this header defines
// the two platform hooks below and makes sure the store is reachable.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "os/credential_store.hpp"
#include "shell/keychain.hpp"

namespace vemra::testing::contract {

// Writes a generic credential straight through the platform's own interface,
// as another program would.
void write_foreign_credential(const std::string& target_name, const std::string& user_name,
                              const std::vector<std::uint8_t>& blob);
// How many credentials the store holds under the target name.
int count_credentials(const std::string& target_name);
// Makes the system store reachable for the suite (a no-op where it always is),
// and lets go of it afterwards.
void prepare_store();
void release_store();

// Passes every call to the system store, counting them.
class CountingBackend final : public os::CredentialBackend {
 public:
  os::CredentialResult<std::vector<std::uint8_t>> read(const std::string& target) override {
    ++calls;
    return inner->read(target);
  }
  os::CredentialStatus write(const os::GenericCredential& credential) override {
    ++calls;
    return inner->write(credential);
  }
  os::CredentialStatus remove(const std::string& target) override {
    ++calls;
    return inner->remove(target);
  }
  std::shared_ptr<os::CredentialBackend> inner = os::system_credential_backend();
  int calls = 0;
};

class CredentialContract : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { prepare_store(); }
  static void TearDownTestSuite() { release_store(); }

  // A key of this test alone, so that runs and suites never meet.
  std::string key(const std::string& name) const {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string("contract-") + info->name() + "-" + name;
  }
  static std::string target(const std::string& key) { return key + "." + shell::KEYCHAIN_SERVICE; }

  void TearDown() override {
    for (const auto& k : used_) (void)shell::keychain_delete(k);
  }
  std::string use(const std::string& name) {
    used_.push_back(key(name));
    return used_.back();
  }

 private:
  std::vector<std::string> used_;
};

TEST_F(CredentialContract, AKeyNeverStoredReadsAsNothing) {
  EXPECT_EQ(shell::keychain_get(use("never")), std::nullopt);
}

TEST_F(CredentialContract, RoundTripsTextOutsideTheBasicMultilingualPlane) {
  const std::string k = use("astral");
  const std::string value = "chave \xF0\x9F\x8F\x97\xEF\xB8\x8F ç \xF0\x9D\x84\x9E fim";
  ASSERT_TRUE(shell::keychain_set(k, value));
  EXPECT_EQ(shell::keychain_get(k), value);
  EXPECT_EQ(count_credentials(target(k)), 1);
}

TEST_F(CredentialContract, TheSessionKeySizedSecretRoundTrips) {
  const std::string k = use("base64");
  const std::string value = "q83vEjRWeJq8l6m2X0p+/1w4ZbN3eC8kT5s0A9hQx2c=";
  ASSERT_EQ(value.size(), 44u);
  ASSERT_TRUE(shell::keychain_set(k, value));
  EXPECT_EQ(shell::keychain_get(k), value);
  ASSERT_TRUE(shell::keychain_set(k, ""));
  EXPECT_EQ(shell::keychain_get(k), "");
}

TEST_F(CredentialContract, ASecondSetReplacesTheFirstInOneCredential) {
  const std::string k = use("replace");
  ASSERT_TRUE(shell::keychain_set(k, "first"));
  ASSERT_TRUE(shell::keychain_set(k, "second"));
  EXPECT_EQ(shell::keychain_get(k), "second");
  EXPECT_EQ(count_credentials(target(k)), 1);
}

TEST_F(CredentialContract, DeletingTwiceSucceedsBothTimes) {
  const std::string k = use("delete");
  ASSERT_TRUE(shell::keychain_set(k, "value"));
  EXPECT_TRUE(shell::keychain_delete(k));
  EXPECT_TRUE(shell::keychain_delete(k));
  EXPECT_EQ(shell::keychain_get(k), std::nullopt);
  EXPECT_EQ(count_credentials(target(k)), 0);
}

// Letter case is left out: Windows compares target names without regard to it.
TEST_F(CredentialContract, KeysDifferingByABlankAreDifferentEntries) {
  const std::string a = use("blank");
  const std::string b = use("blank ");
  const std::string c = use(" blank");
  ASSERT_TRUE(shell::keychain_set(a, "A"));
  ASSERT_TRUE(shell::keychain_set(b, "B"));
  EXPECT_EQ(shell::keychain_get(a), "A");
  EXPECT_EQ(shell::keychain_get(b), "B");
  EXPECT_EQ(shell::keychain_get(c), std::nullopt);
}

TEST_F(CredentialContract, ValuesBeyondTheLimitsNeverReachTheStore) {
  auto counting = std::make_shared<CountingBackend>();
  const std::string long_key(514, 'k');
  const std::string k = use("limits");
  EXPECT_FALSE(shell::keychain_set(long_key, "v", counting));
  EXPECT_FALSE(shell::keychain_set(k, std::string(1281, 'v'), counting));
  EXPECT_EQ(shell::keychain_get(long_key, counting), std::nullopt);
  EXPECT_FALSE(shell::keychain_delete(long_key, counting));
  EXPECT_EQ(counting->calls, 0);
  EXPECT_EQ(shell::keychain_get(k), std::nullopt);

  ASSERT_TRUE(shell::keychain_set(k, std::string(1280, 'v')));
  EXPECT_EQ(shell::keychain_get(k), std::string(1280, 'v'));
}

TEST_F(CredentialContract, AForeignOddLengthBlobReadsAsNothingAndASetReplacesIt) {
  const std::string k = use("foreign");
  write_foreign_credential(target(k), "someone-else", {'a', 0, 'b'});
  ASSERT_EQ(count_credentials(target(k)), 1);
  EXPECT_EQ(shell::keychain_get(k), std::nullopt);

  ASSERT_TRUE(shell::keychain_set(k, "ours"));
  EXPECT_EQ(shell::keychain_get(k), "ours");
  EXPECT_EQ(count_credentials(target(k)), 1);
}

TEST_F(CredentialContract, AForeignCredentialUnderTheTargetNameIsReadWhateverItsUser) {
  const std::string k = use("foreign-text");
  write_foreign_credential(target(k), "another-user", {'o', 0, 'k', 0});
  EXPECT_EQ(shell::keychain_get(k), "ok");
  EXPECT_TRUE(shell::keychain_delete(k));
  EXPECT_EQ(count_credentials(target(k)), 0);
}

}  // namespace vemra::testing::contract
