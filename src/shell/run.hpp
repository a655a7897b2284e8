#pragma once

#include <cstddef>
#include <functional>

#include "context/app_context.hpp"
#include "desktop/application.hpp"

namespace vemra::shell {

// The stack size of the thread that builds the application context.
inline constexpr std::size_t CONTEXT_THREAD_STACK = std::size_t{8} * 1024 * 1024;
inline constexpr const char* CONTEXT_THREAD_NAME = "context-builder";

// The pieces `run` assembles; the program passes its own, tests may pass others.
struct RunParts {
  std::function<context::AppContext(const context::EmbeddedAssets&)> make_context;
  desktop::CommandHandler command_handler;
  desktop::SetupHook setup_hook;
};

// Enables the program's six shell services, in their order: URL opener, start
// at login (no extra launch arguments), notifications, store files, updater,
// process control.
void enable_shell_services(desktop::ApplicationBuilder& builder);

// Assembles the application from `parts` and runs its event loop; never returns.
[[noreturn]] void run_with(const context::EmbeddedAssets& assets, RunParts parts);

// The program's own assembly: generated_context, dispatch_command, setup_app.
[[noreturn]] void run();

// The process entry point: calls run.
[[noreturn]] void program_entry();

}  // namespace vemra::shell
