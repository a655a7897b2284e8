#include <gtk/gtk.h>

#include <memory>
#include <utility>

#include "desktop/application.hpp"
#include "desktop/gtk/gtk_desktop_app.hpp"

namespace vemra::desktop {

Result<std::unique_ptr<Application>> build_application(ApplicationBuilder builder,
                                                       context::AppContext context) {
  GError* error = nullptr;
  if (!gtk_init_with_args(nullptr, nullptr, nullptr, nullptr, nullptr, &error)) {
    std::string text = error != nullptr ? error->message : "cannot open the display";
    if (error != nullptr) g_error_free(error);
    return Error{text};
  }
  return application_with_services(
      std::make_shared<gtk::GtkDesktopApp>(std::move(builder), std::move(context)));
}

}  // namespace vemra::desktop
