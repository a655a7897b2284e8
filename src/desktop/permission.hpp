#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/app_context.hpp"

namespace vemra::desktop {

// Who invokes a command: the label of the page's window and whether the page
// is one the shell serves from its embedded assets.
struct Caller {
  std::string window_label;
  bool local = false;
};

// The permission check of a service command ("plugin:SERVICE|COMMAND"): the
// name must be granted by a capability whose window pattern matches the
// caller's window and whose context admits the caller's page.
bool command_allowed(const std::vector<context::Capability>& capabilities,
                     const std::string& command, const Caller& caller);

std::string command_not_allowed_text(const std::string& command);

// Glob match where '*' stands for any run of characters (also none).
bool glob_match(std::string_view pattern, std::string_view text);

// The address as the opener checks and opens it: the scheme in lower case and
// the rest unchanged. Nothing when there is no well-formed scheme, when it
// holds a space or a control character, or when an http or https address
// names no host.
std::optional<std::string> opener_safe_url(std::string_view url);

// Whether any capability's URL opener scope allows the URL's safe form and
// none denies it.
bool opener_url_allowed(const std::vector<context::Capability>& capabilities,
                        const std::string& url);

}  // namespace vemra::desktop
