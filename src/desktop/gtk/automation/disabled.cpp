#include "desktop/gtk/automation/automation.hpp"

namespace vemra::desktop::gtk {

// A build without automation: --automation means nothing, and no inspector
// listener opens whatever the environment says.
Automation::Automation() {
  clear_inspector_environment();
}

void Automation::attach(WebKitWebContext*, const context::PackageInfo&, AutomationHooks) {}

}  // namespace vemra::desktop::gtk
