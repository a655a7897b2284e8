#pragma once

#include <memory>
#include <optional>
#include <string>

#include "os/credential_store.hpp"
#include "os/result.hpp"

namespace vemra::shell {

// The service name of every credential the front end keeps: the application identifier.
inline constexpr const char* KEYCHAIN_SERVICE = "com.vemra.tandem";
// Names the component that wrote a credential, and its version.
inline constexpr const char* KEYCHAIN_COMMENT = "Vemra Tandem keychain v1";

// The text stored under `key`, or nothing (none stored, or any failure).
std::optional<std::string> keychain_get(
    const std::string& key,
    std::shared_ptr<os::CredentialBackend> backend = os::system_credential_backend());

// Stores `value` under `key`, replacing an earlier one; the error's text on failure.
Status keychain_set(
    const std::string& key, const std::string& value,
    std::shared_ptr<os::CredentialBackend> backend = os::system_credential_backend());

// Removes what is stored under `key`; succeeds also when nothing was.
Status keychain_delete(const std::string& key, std::shared_ptr<os::CredentialBackend> backend =
                                                   os::system_credential_backend());

}  // namespace vemra::shell
