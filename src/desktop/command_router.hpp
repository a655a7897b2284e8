#pragma once

#include <string>
#include <vector>

#include "context/app_context.hpp"
#include "desktop/command.hpp"
#include "desktop/permission.hpp"
#include "desktop/service.hpp"

namespace vemra::desktop {

// Sends each page command where it belongs: a "plugin:SERVICE|COMMAND" name
// through the permission check to its service, any other name to the
// program's command handler, and a name nobody handles to the not-found
// rejection. A page that is not one of the shell's own gets no command at all.
class CommandRouter {
 public:
  CommandRouter(const std::vector<context::Capability>& capabilities,
                std::vector<Service*> services, CommandHandler handler);

  void route(CommandCall& call, const Caller& caller) const;

 private:
  Service* find_service(const std::string& name) const;

  const std::vector<context::Capability>& capabilities_;
  std::vector<Service*> services_;
  CommandHandler handler_;
};

// Splits "plugin:SERVICE|COMMAND"; false for any other shape.
bool split_service_command(const std::string& name, std::string& service, std::string& command);

}  // namespace vemra::desktop
