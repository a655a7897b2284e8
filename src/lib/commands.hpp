#pragma once

#include "desktop/command.hpp"

namespace vemra::shell {

// The handler of the six front-end commands; false for any other name.
bool dispatch_command(desktop::CommandCall& call);

}  // namespace vemra::shell
