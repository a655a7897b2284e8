#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "context/app_context.hpp"

namespace vemra::desktop::gtk {

struct AutomationHooks {
  // The web view a new session drives: the program's existing panel view.
  std::function<WebKitWebView*()> session_view;
  // The session closed its view (Delete Session): the program ends.
  std::function<void()> close_requested;
};

// WebDriver automation of the program's own web view. Only a build with the
// VEMRA_AUTOMATION option compiles it in (enabled.cpp); any other build gets
// disabled.cpp, which ignores --automation.
class Automation {
 public:
  // Reads the program's arguments; made once, before any web context exists.
  // Outside automation mode it removes the inspector environment variables, so
  // that WebKit opens no remote-inspector listener in this process.
  Automation();

  // Started with --automation by a build that has automation: the web views
  // are created controlled by automation.
  bool active() const { return active_; }

  // Lets WebDriver sessions drive the context's views (automation mode only).
  // The session is told the program's name and version.
  void attach(WebKitWebContext* context, const context::PackageInfo& program,
              AutomationHooks hooks);

 private:
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                    gpointer self);
  static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer self);
  static void on_view_close(WebKitWebView*, gpointer self);

  bool active_ = false;
  context::PackageInfo program_;
  AutomationHooks hooks_;
};

// The variables that make WebKit listen for remote inspection and automation.
inline constexpr const char* INSPECTOR_ENVIRONMENT[] = {"WEBKIT_INSPECTOR_SERVER",
                                                        "WEBKIT_INSPECTOR_HTTP_SERVER"};

// Removes them from this process's environment, and so from its web processes'.
void clear_inspector_environment();

}  // namespace vemra::desktop::gtk
