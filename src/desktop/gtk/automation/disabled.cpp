#include "desktop/gtk/automation/automation.hpp"

namespace vemra::desktop::gtk {

// A build without automation: --automation means nothing, and no inspector
// listener opens whatever the environment says.
Automation::Automation() {
  clear_inspector_environment();
}

void Automation::attach(WebKitWebContext*, const context::PackageInfo&, AutomationHooks) {}

void Automation::on_automation_started(WebKitWebContext*, WebKitAutomationSession*, gpointer) {}
WebKitWebView* Automation::on_create_web_view(WebKitAutomationSession*, gpointer) {
  return nullptr;
}
void Automation::on_view_close(WebKitWebView*, gpointer) {}

}  // namespace vemra::desktop::gtk
