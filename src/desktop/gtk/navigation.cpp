/*
 * Hooks a decide-policy handler onto a web view. The handler carries a pointer to the capability
 * list and the browser callback. Navigation and new-window decisions are handed to
 * decide_navigation, along with the target URL, the new-window flag and the view's current URI.
 * Only allow lets WebKit carry on; every other outcome ignores the navigation, and open_in_browser
 * first hands the URL to the callback.
 */
#include "desktop/gtk/navigation.hpp"

#include <string>
#include <utility>

#include "desktop/navigation_policy.hpp"

namespace vemra::desktop::gtk {
namespace {

struct NavigationPolicy {
  // Only a pointer is stored, so the capability vector must outlive every view this policy is
  // installed on.
  const std::vector<context::Capability>* capabilities;
  std::function<void(const std::string& url)> open_in_browser;
};

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  // Response decisions return FALSE and are left to WebKit's default handling.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  const auto* policy = static_cast<const NavigationPolicy*>(data);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const char* current = webkit_web_view_get_uri(view);
  const std::string url = uri != nullptr ? uri : "";
  switch (decide_navigation(url, type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION,
                            current != nullptr ? current : "", *policy->capabilities)) {
    case Navigation::allow:
      return FALSE;
    case Navigation::open_in_browser:
      policy->open_in_browser(url);
      break;
    case Navigation::refuse:
      break;
  }
  // Returning TRUE after ignore stops WebKit from applying its own decision.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// The signal's destroy notify; it frees the policy when the handler is disconnected or the view is
// finalized.
void free_policy(gpointer data, GClosure*) {
  delete static_cast<NavigationPolicy*>(data);
}

}  // namespace

void install_navigation_policy(WebKitWebView* view,
                               const std::vector<context::Capability>& capabilities,
                               std::function<void(const std::string& url)> open_in_browser) {
  g_signal_connect_data(view, "decide-policy", G_CALLBACK(on_decide_policy),
                        new NavigationPolicy{&capabilities, std::move(open_in_browser)},
                        free_policy, GConnectFlags{});
}

}  // namespace vemra::desktop::gtk
