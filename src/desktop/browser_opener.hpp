#pragma once

#include <string>

namespace vemra::desktop {

// The service that starts the user's browser: links the page opens in a new
// window go to the same launcher, on the same worker, as its own commands.
class BrowserOpener {
 public:
  virtual ~BrowserOpener() = default;
  // Queues the launch of an address already found fit to open; a launch that
  // fails is dropped, as no caller waits for it.
  virtual void open_in_browser(const std::string& url) = 0;
};

}  // namespace vemra::desktop
