// The credential contract against Windows Credential Manager (run under Wine).

#include "support/credential_contract.hpp"

#include <windows.h>
// After windows.h, which it needs.
#include <wincred.h>

#include "os/win32/wide_text.hpp"

namespace vemra::testing::contract {
namespace {

std::wstring wide(const std::string& text) {
  return os::win32::widen(text);
}

}  // namespace

void prepare_store() {}
void release_store() {}

void write_foreign_credential(const std::string& target_name, const std::string& user_name,
                              const std::vector<std::uint8_t>& blob) {
  std::wstring target = wide(target_name);
  std::wstring user = wide(user_name);
  std::vector<std::uint8_t> bytes = blob;
  CREDENTIALW record{};
  record.Type = CRED_TYPE_GENERIC;
  record.TargetName = target.data();
  record.UserName = user.data();
  record.CredentialBlob = bytes.data();
  record.CredentialBlobSize = static_cast<DWORD>(bytes.size());
  record.Persist = CRED_PERSIST_LOCAL_MACHINE;
  ASSERT_TRUE(CredWriteW(&record, 0)) << GetLastError();
}

int count_credentials(const std::string& target_name) {
  std::wstring target = wide(target_name);
  PCREDENTIALW record = nullptr;
  if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &record)) {
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_FOUND));
    return 0;
  }
  CredFree(record);
  return 1;  // a target name and type name one credential at most
}

TEST_F(CredentialContract, TheSessionKeyIsAGenericCredentialWithTheFieldsOfTheRecord) {
  const std::string k = "session-encryption-key";
  ASSERT_TRUE(shell::keychain_set(k, "q83vEjRWeJq8l6m2X0p+/1w4ZbN3eC8kT5s0A9hQx2c="));
  PCREDENTIALW record = nullptr;
  ASSERT_TRUE(CredReadW(L"session-encryption-key.com.vemra.tandem", CRED_TYPE_GENERIC, 0, &record));
  EXPECT_EQ(record->Type, static_cast<DWORD>(CRED_TYPE_GENERIC));
  EXPECT_EQ(std::wstring(record->TargetName), L"session-encryption-key.com.vemra.tandem");
  EXPECT_EQ(std::wstring(record->UserName), L"session-encryption-key");
  EXPECT_EQ(record->CredentialBlobSize, 88u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record->CredentialBlob), 4),
            std::string("q\0"
                        "8\0",
                        4));
  EXPECT_EQ(record->Persist, static_cast<DWORD>(CRED_PERSIST_ENTERPRISE));
  ASSERT_NE(record->Comment, nullptr);
  EXPECT_EQ(std::wstring(record->Comment), wide(shell::KEYCHAIN_COMMENT));
  EXPECT_TRUE(record->TargetAlias == nullptr || std::wstring(record->TargetAlias).empty());
  EXPECT_EQ(record->Flags, 0u);
  EXPECT_EQ(record->AttributeCount, 0u);
  CredFree(record);
  EXPECT_TRUE(shell::keychain_delete(k));
}

}  // namespace vemra::testing::contract
