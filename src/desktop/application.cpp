#include "desktop/application.hpp"

#include <utility>

namespace vemra::desktop {

ApplicationBuilder& ApplicationBuilder::enable_service(std::unique_ptr<Service> service) {
  services_.push_back(std::move(service));
  return *this;
}

ApplicationBuilder& ApplicationBuilder::set_command_handler(CommandHandler handler) {
  command_handler_ = std::move(handler);
  return *this;
}

ApplicationBuilder& ApplicationBuilder::set_setup_hook(SetupHook hook) {
  setup_hook_ = std::move(hook);
  return *this;
}

}  // namespace vemra::desktop
