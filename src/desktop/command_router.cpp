#include "desktop/command_router.hpp"

#include <utility>

#include "frontend/bridge_names.hpp"

namespace vemra::desktop {

bool split_service_command(const std::string& name, std::string& service, std::string& command) {
  static constexpr std::string_view kPrefix = bridge_names::SERVICE_COMMAND_PREFIX;
  if (name.compare(0, kPrefix.size(), kPrefix) != 0) return false;
  auto bar = name.find(bridge_names::SERVICE_COMMAND_SEPARATOR, kPrefix.size());
  if (bar == std::string::npos || bar == kPrefix.size() || bar + 1 == name.size()) return false;
  service = name.substr(kPrefix.size(), bar - kPrefix.size());
  command = name.substr(bar + 1);
  return true;
}

CommandRouter::CommandRouter(const std::vector<context::Capability>& capabilities,
                             std::vector<Service*> services, CommandHandler handler)
    : capabilities_(capabilities), services_(std::move(services)), handler_(std::move(handler)) {}

Service* CommandRouter::find_service(const std::string& name) const {
  for (Service* service : services_) {
    if (service->name() == name) return service;
  }
  return nullptr;
}

void CommandRouter::route(CommandCall& call, const Caller& caller) const {
  const std::string& name = call.command();
  if (!caller.local) {
    call.reject(command_not_allowed_text(name));
    return;
  }
  if (name.rfind(bridge_names::SERVICE_COMMAND_PREFIX, 0) == 0) {
    if (!command_allowed(capabilities_, name, caller)) {
      call.reject(command_not_allowed_text(name));
      return;
    }
    std::string service_name, command;
    Service* service =
        split_service_command(name, service_name, command) ? find_service(service_name) : nullptr;
    if (service == nullptr || !service->handle(command, call)) {
      call.reject(command_not_found_text(name));
    }
    return;
  }
  if (!handler_ || !handler_(call)) call.reject(command_not_found_text(name));
}

}  // namespace vemra::desktop
