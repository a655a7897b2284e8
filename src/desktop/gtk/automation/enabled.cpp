#include <sys/prctl.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "desktop/gtk/automation/automation.hpp"

namespace vemra::desktop::gtk {
namespace {

constexpr std::string_view kAutomationFlag = "--automation";

// The program's arguments as the kernel holds them (the program parses no
// arguments of its own), its path first.
bool started_with_automation_flag() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::size_t start = all.find('\0');
  while (start != std::string::npos && start + 1 < all.size()) {
    const std::size_t end = all.find('\0', start + 1);
    if (std::string_view(all).substr(start + 1, end - start - 1) == kAutomationFlag) return true;
    start = end;
  }
  return false;
}

}  // namespace

Automation::Automation() : active_(started_with_automation_flag()) {
  if (!active_) {
    clear_inspector_environment();
    return;
  }
  // The driver that started this run cannot be left running without it:
  // when the driver goes, so does the program.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
}

void Automation::attach(WebKitWebContext* context, const context::PackageInfo& program,
                        AutomationHooks hooks) {
  if (!active_) return;
  program_ = program;
  hooks_ = std::move(hooks);
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), this);
}

void Automation::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                       gpointer self) {
  const auto& program = static_cast<Automation*>(self)->program_;
  g_autoptr(WebKitApplicationInfo) info = webkit_application_info_new();
  webkit_application_info_set_name(info, program.name.c_str());
  webkit_application_info_set_version(info, program.version.major, program.version.minor,
                                      program.version.patch);
  webkit_automation_session_set_application_info(session, info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), self);
}

WebKitWebView* Automation::on_create_web_view(WebKitAutomationSession*, gpointer self) {
  auto* automation = static_cast<Automation*>(self);
  WebKitWebView* view =
      automation->hooks_.session_view ? automation->hooks_.session_view() : nullptr;
  if (view == nullptr) return nullptr;
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_view_close), self);
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), self);
  // A view whose window was never mapped runs scripts but takes no clicks.
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
  if (GTK_IS_WINDOW(window)) gtk_widget_show(window);
  return view;
}

void Automation::on_view_close(WebKitWebView*, gpointer self) {
  auto* automation = static_cast<Automation*>(self);
  if (automation->hooks_.close_requested) automation->hooks_.close_requested();
}

}  // namespace vemra::desktop::gtk
