#include "os/input_idle.hpp"

#include <memory>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace vemra::os {

std::optional<std::uint64_t> milliseconds_since_last_input() {
  const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
  if (!display) return std::nullopt;
  int event_base = 0, error_base = 0;
  if (!XScreenSaverQueryExtension(display.get(), &event_base, &error_base)) return std::nullopt;
  const std::unique_ptr<XScreenSaverInfo, int (*)(void*)> info(XScreenSaverAllocInfo(), XFree);
  if (!info) return std::nullopt;
  if (!XScreenSaverQueryInfo(display.get(), DefaultRootWindow(display.get()), info.get())) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(info->idle);
}

}  // namespace vemra::os
