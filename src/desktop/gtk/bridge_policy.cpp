/*
 * Keeps a web view on the embedded asset pages by answering its decide-policy signal.
 */
#include "desktop/gtk/bridge_policy.hpp"

#include <string>
#include <string_view>

#include "desktop/gtk/asset_scheme.hpp"
#include "desktop/permission.hpp"
#include "os/url_handler.hpp"

namespace vemra::desktop::gtk {
namespace {

bool opens_in_browser(std::string_view url) {
  for (std::string_view scheme : {"http:", "https:", "mailto:", "tel:"}) {
    if (url.substr(0, scheme.size()) == scheme) return true;
  }
  return false;
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  // FALSE leaves response decisions to WebKit's default handling.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  const auto* capabilities = static_cast<const std::vector<context::Capability>*>(data);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  std::string url = uri != nullptr ? uri : "";
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // A new window is always refused. The link opens in the default handler instead, but only from
    // an asset page, for the listed schemes, and when the capabilities allow the URL.
    webkit_policy_decision_ignore(decision);
    const char* current = webkit_web_view_get_uri(view);
    bool local = current != nullptr && is_asset_url(current);
    if (local && opens_in_browser(url) && opener_url_allowed(*capabilities, url)) {
      (void)os::open_with_default_handler(url);
    }
    return TRUE;
  }
  // Ordinary navigation is allowed only to asset URLs and about:blank; every other target is
  // ignored.
  if (is_asset_url(url) || url == "about:blank") return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

void install_navigation_policy(WebKitWebView* view,
                               const std::vector<context::Capability>& capabilities) {
  // The vector is kept by pointer, so it must outlive the view.
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy),
                   const_cast<std::vector<context::Capability>*>(&capabilities));
}

}  // namespace vemra::desktop::gtk
