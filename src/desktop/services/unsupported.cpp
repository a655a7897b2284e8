/*
 * Builds the rejection message for a command a service claims but does not carry out.
 */
#include "desktop/services/unsupported.hpp"

#include "context/app_context.hpp"

namespace vemra::desktop::services {

std::string unsupported_command_text(const std::string& service, const std::string& command) {
  return context::service_command_name(service, command) + " is not supported by this shell";
}

}  // namespace vemra::desktop::services
