/*
 * Wires the generated context, the command dispatcher and the setup hook into run_with, together
 * with the embedded assets.
 */
#include "context/embedded_assets.hpp"
#include "shell/commands.hpp"
#include "shell/run.hpp"
#include "shell/setup.hpp"

namespace vemra::shell {

void run() {
  run_with(context::EMBEDDED_ASSETS,
           RunParts{&context::generated_context, &dispatch_command, &setup_app});
}

void program_entry() {
  run();
}

}  // namespace vemra::shell
