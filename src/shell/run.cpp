/*
 * Builds and runs the desktop application. Services and handlers go on a builder, the application
 * context is made on its own thread with a large stack, and then both are combined and the event
 * loop runs. Any failure along the way ends the process.
 */
#include "shell/run.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <utility>

#include "desktop/fatal.hpp"
#include "desktop/services/services.hpp"
#include "os/thread.hpp"

namespace vemra::shell {

void enable_shell_services(desktop::ApplicationBuilder& builder) {
  builder.enable_service(desktop::services::make_opener_service())
      .enable_service(desktop::services::make_autostart_service())
      .enable_service(desktop::services::make_notification_service())
      .enable_service(desktop::services::make_store_service())
      .enable_service(desktop::services::make_updater_service())
      .enable_service(desktop::services::make_process_service());
}

void run_with(const context::EmbeddedAssets& assets, RunParts parts) {
  desktop::ApplicationBuilder builder;
  enable_shell_services(builder);
  builder.set_command_handler(std::move(parts.command_handler));
  builder.set_setup_hook(std::move(parts.setup_hook));

  std::optional<context::AppContext> context;
  bool context_failed = false;
  // The thread is joined before `context` is read, which is what lets the lambda capture by
  // reference; exceptions are caught inside it because one leaving a thread function ends the
  // process through std::terminate.
  Status spawned = os::spawn_named_thread_and_join(CONTEXT_THREAD_NAME, CONTEXT_THREAD_STACK, [&] {
    try {
      context = parts.make_context(assets);
    } catch (const std::exception& e) {
      desktop::write_failure_report(e.what());
      context_failed = true;
    } catch (...) {
      desktop::write_failure_report("unknown failure");
      context_failed = true;
    }
  });
  if (!spawned) {
    desktop::fatal_error("unable to create thread with 8MiB stack: " + spawned.error().message);
  }
  if (context_failed || !context) {
    std::fputs("the application context failed during its creation\n", stderr);
    desktop::exit_process(desktop::FATAL_EXIT_CODE);
  }

  auto app = desktop::build_application(std::move(builder), std::move(*context));
  if (!app) desktop::fatal_error("error while running application: " + app.error().message);
  app.value()->run();
  // Reached only if the event loop returns, which keeps the [[noreturn]] promise.
  std::abort();
}

}  // namespace vemra::shell
