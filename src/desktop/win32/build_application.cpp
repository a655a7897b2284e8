/*
 * Builds the Win32 application: it constructs the desktop app, stops if the app's message loop
 * could not start, and otherwise wraps the app with its services.
 */
#include <memory>
#include <utility>

#include "desktop/application.hpp"
#include "desktop/win32/win32_desktop_app.hpp"

namespace vemra::desktop {

Result<std::unique_ptr<Application>> build_application(ApplicationBuilder builder,
                                                       context::AppContext context) {
  auto app = std::make_shared<win32::Win32DesktopApp>(std::move(builder), std::move(context));
  // The loop's status is checked before wrapping, so a failed start returns its error.
  if (Status status = app->loop_status(); !status) return status.error();
  return application_with_services(std::move(app));
}

}  // namespace vemra::desktop
