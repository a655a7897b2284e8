#pragma once

// An in-memory credential store that can be told to fail, counting its calls.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "os/credential_store.hpp"

namespace vemra::testing {

class FakeCredentialBackend final : public os::CredentialBackend {
 public:
  os::CredentialResult<std::vector<std::uint8_t>> read(const std::string& target) override {
    ++calls;
    if (failure) return *failure;
    auto it = stored.find(target);
    if (it == stored.end()) return os::no_entry_error();
    return it->second.blob;
  }
  os::CredentialStatus write(const os::GenericCredential& credential) override {
    ++calls;
    if (failure) return *failure;
    stored[credential.target_name] = credential;
    return {};
  }
  os::CredentialStatus remove(const std::string& target) override {
    ++calls;
    if (failure) return *failure;
    if (stored.erase(target) == 0) return os::no_entry_error();
    return {};
  }

  std::map<std::string, os::GenericCredential> stored;
  std::optional<os::CredentialError> failure;
  int calls = 0;
};

}  // namespace vemra::testing
