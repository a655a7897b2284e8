#include "lib/commands.hpp"

namespace vemra::shell {

bool dispatch_command(desktop::CommandCall& call) {
  (void)call;
  return false;
}

}  // namespace vemra::shell
