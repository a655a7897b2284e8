#include "desktop/services/unsupported.hpp"

namespace vemra::desktop::services {

std::string unsupported_command_text(const std::string& service, const std::string& command) {
  return "plugin:" + service + "|" + command + " is not supported by this shell";
}

}  // namespace vemra::desktop::services
