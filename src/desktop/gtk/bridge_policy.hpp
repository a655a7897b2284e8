#pragma once

#include <webkit2/webkit2.h>

#include <vector>

#include "context/app_context.hpp"

namespace vemra::desktop::gtk {

// The panel stays on the shell's own pages: a navigation to any other address
// is refused, and a page's request for a new window to an http, https,
// mailto or tel address in the URL opener's scope opens it in the default
// browser instead.
void install_navigation_policy(WebKitWebView* view,
                               const std::vector<context::Capability>& capabilities);

}  // namespace vemra::desktop::gtk
