#include <memory>
#include <utility>

#include "desktop/application.hpp"
#include "desktop/win32/win32_desktop_app.hpp"

namespace vemra::desktop {
namespace {

class Win32Application final : public Application {
 public:
  explicit Win32Application(std::shared_ptr<win32::Win32DesktopApp> app) : app_(std::move(app)) {}
  [[noreturn]] void run() override { app_->run_event_loop(); }

 private:
  std::shared_ptr<win32::Win32DesktopApp> app_;
};

}  // namespace

Result<std::unique_ptr<Application>> build_application(ApplicationBuilder builder,
                                                       context::AppContext context) {
  auto app = std::make_shared<win32::Win32DesktopApp>(std::move(builder), std::move(context));
  Status status = app->loop_status();
  if (!status) return status.error();
  status = app->initialize_services();
  if (!status) return status.error();
  return std::unique_ptr<Application>(std::make_unique<Win32Application>(std::move(app)));
}

}  // namespace vemra::desktop
