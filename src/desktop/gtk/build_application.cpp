/*
 * Opens the GTK display and builds the application around a GtkDesktopApp. If the display cannot
 * be opened, the GLib error is returned as the failure.
 */
#include <gtk/gtk.h>

#include <memory>
#include <utility>

#include "desktop/application.hpp"
#include "desktop/gtk/gtk_desktop_app.hpp"
#include "os/linux/glib_owner.hpp"

namespace vemra::desktop {

Result<std::unique_ptr<Application>> build_application(ApplicationBuilder builder,
                                                       context::AppContext context) {
  g_autoptr(GError) error = nullptr;
  // No argument vector is passed, so GTK parses no command-line options.
  if (!gtk_init_with_args(nullptr, nullptr, nullptr, nullptr, nullptr, &error)) {
    return os::error_from_glib(error, "cannot open the display");
  }
  return application_with_services(
      std::make_shared<gtk::GtkDesktopApp>(std::move(builder), std::move(context)));
}

}  // namespace vemra::desktop
