/*
 * Reads, writes and removes text credentials through a credential backend, each under a fixed
 * service and comment with the caller's key telling entries apart; every call opens the entry
 * afresh and keeps nothing between calls.
 */
#include "shell/keychain.hpp"

#include <utility>

namespace vemra::shell {
namespace {

// Every entry of the front end shares KEYCHAIN_SERVICE and KEYCHAIN_COMMENT, so only the key
// separates one credential from another.
os::CredentialResult<os::CredentialEntry> open_entry(std::shared_ptr<os::CredentialBackend> backend,
                                                     const std::string& key) {
  return os::CredentialEntry::open(std::move(backend), KEYCHAIN_SERVICE, key, KEYCHAIN_COMMENT);
}

}  // namespace

std::optional<std::string> keychain_get(const std::string& key,
                                        std::shared_ptr<os::CredentialBackend> backend) {
  auto entry = open_entry(std::move(backend), key);
  if (!entry) return std::nullopt;
  auto text = entry.value().read_text();
  if (!text) return std::nullopt;
  return std::move(text).value();
}

Status keychain_set(const std::string& key, const std::string& value,
                    std::shared_ptr<os::CredentialBackend> backend) {
  auto entry = open_entry(std::move(backend), key);
  if (!entry) return Error{entry.error().message};
  auto written = entry.value().write_text(value);
  if (!written) return Error{written.error().message};
  return {};
}

Status keychain_delete(const std::string& key, std::shared_ptr<os::CredentialBackend> backend) {
  auto entry = open_entry(std::move(backend), key);
  if (!entry) return Error{entry.error().message};
  auto removed = entry.value().remove();
  // A missing entry counts as removed, so deleting twice succeeds; every other failure is passed
  // on with its message.
  if (!removed && removed.error().kind != os::CredentialErrorKind::no_entry) {
    return Error{removed.error().message};
  }
  return {};
}

}  // namespace vemra::shell
