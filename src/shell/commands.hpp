#pragma once

#include <memory>

#include "desktop/command.hpp"
#include "os/credential_store.hpp"

namespace vemra::shell {

// The handler of the six front-end commands; false for any other name.
bool dispatch_command(desktop::CommandCall& call);

// The same over a given credential store.
bool dispatch_command_with(desktop::CommandCall& call,
                           const std::shared_ptr<os::CredentialBackend>& credentials);

}  // namespace vemra::shell
