#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

#include "context/app_context.hpp"

namespace vemra::desktop::gtk {

// Applies the desktop layer's navigation policy to the view's navigations;
// a link to open in the browser goes to `open_in_browser`, which must not
// block the main thread.
void install_navigation_policy(WebKitWebView* view,
                               const std::vector<context::Capability>& capabilities,
                               std::function<void(const std::string& url)> open_in_browser);

}  // namespace vemra::desktop::gtk
