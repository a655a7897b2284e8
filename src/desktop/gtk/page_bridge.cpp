/*
 * Joins each window's page to the command router and the event listeners. The constructor builds
 * the core service groups, adds the application's services after them, and installs a page
 * dispatcher on the event hub. attach gives a window's content manager the shell page script and a
 * message handler, and keeps a View for it under the window label. A page-started message begins a
 * new page generation. Any other message is routed as a command, and its answer is posted back to
 * the main loop and sent only if the page generation has not changed since. Events reach only the
 * pages with a listener registered for them.
 */
#include "desktop/gtk/page_bridge.hpp"

#include <utility>

#include "desktop/bridge_protocol.hpp"
#include "desktop/core/core_groups.hpp"
#include "desktop/gtk/asset_scheme.hpp"
#include "desktop/gtk/bridge_policy.hpp"
#include "desktop/gtk/bridge_window_control.hpp"
#include "desktop/gtk/gtk_app.hpp"
#include "desktop/page_observer.hpp"
#include "desktop/page_scripts.hpp"

namespace vemra::desktop::gtk {

// The first message of every page the shell's script runs in; not a command.
constexpr const char* kPageStarted = "__page_started__";

struct PageBridge::View {
  // Raw back-pointers: the bridge, and the window whose view this page lives in.
  PageBridge* bridge = nullptr;
  WebWindow* window = nullptr;
  std::string label;
  // Counts the pages loaded in the view, so that a late answer to a page that
  // is gone never reaches its successor.
  std::uint64_t generation = 0;
  std::unique_ptr<GtkWindowControl> control;
};

namespace {

void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* view = static_cast<PageBridge::View*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  // The string is freed as soon as it has been copied, before the message is handled.
  gchar* text = jsc_value_to_string(value);
  std::string message = text != nullptr ? text : "";
  g_free(text);
  view->bridge->on_message(*view, message);
}

// The text goes in as a GVariant argument named message, not spliced into the script, so it needs
// no escaping. For function "answer" the page runs window.__TANDEM_NATIVE__.answer(message). The
// call's result is never checked.
void call_page(WebKitWebView* view, const char* function, const std::string& text) {
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&arguments, "{sv}", "message", g_variant_new_string(text.c_str()));
  std::string body = std::string("window.__TANDEM_NATIVE__.") + function + "(message);";
  webkit_web_view_call_async_javascript_function(view, body.c_str(), -1,
                                                 g_variant_builder_end(&arguments), nullptr,
                                                 nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

PageBridge::PageBridge(GtkApp& app) : app_(app) {
  // Raw pointers to the application's own services; ownership stays with the app.
  std::vector<Service*> enabled;
  for (auto& service : app_.services()) enabled.push_back(service.get());

  groups_.push_back(core::make_app_group(app_.context()));
  groups_.push_back(
      core::make_event_group(listeners_, [this](const std::optional<std::string>& target,
                                                const std::string& event, const Json& payload) {
        // A targeted emit goes only to listeners on that page; an untargeted one goes through the
        // app's emit_to_all, and its status is discarded.
        if (target) {
          deliver_event(target, event, payload);
        } else {
          (void)app_.emit_to_all(event, payload);
        }
      }));
  groups_.push_back(core::make_window_group(*this));
  groups_.push_back(core::make_path_group());
  groups_.push_back(core::make_resources_group(enabled));
  for (auto& group : core::make_unsupported_groups()) groups_.push_back(std::move(group));

  // The built-in groups come first in the router's list, followed by the application's services.
  std::vector<Service*> all;
  for (auto& group : groups_) all.push_back(group.get());
  all.insert(all.end(), enabled.begin(), enabled.end());
  router_ = std::make_unique<CommandRouter>(app_.context().capabilities, std::move(all),
                                            app_.command_handler());

  // Events from the hub have no target, so every page with a matching listener receives them.
  app_.events().set_page_dispatcher([this](const std::string& event, const Json& payload) {
    deliver_event(std::nullopt, event, payload);
  });
}

PageBridge::~PageBridge() = default;

bool PageBridge::is_local_page(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  // Both a page that has not loaded yet (null URI) and a non-asset URL count as not local.
  return uri != nullptr && is_asset_url(uri);
}

void PageBridge::attach(WebWindow& window, WebKitUserContentManager* content) {
  auto view = std::make_unique<View>();
  view->bridge = this;
  view->window = &window;
  view->label = window.label();
  // The control gets both the live window and that label's configuration from the context.
  view->control =
      std::make_unique<GtkWindowControl>(window, app_.context().find_window(window.label()));

  std::string signal = std::string("script-message-received::") + BRIDGE_MESSAGE_HANDLER;
  g_signal_connect(content, signal.c_str(), G_CALLBACK(on_script_message), view.get());
  webkit_user_content_manager_register_script_message_handler(content, BRIDGE_MESSAGE_HANDLER);
  std::string script = shell_page_script();
  WebKitUserScript* user_script =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, user_script);
  webkit_user_script_unref(user_script);

  install_navigation_policy(window.web_view(), app_.context().capabilities);
  views_[view->label] = std::move(view);
}

void PageBridge::on_message(View& view, const std::string& text) {
  auto message = parse_page_message(text);
  if (!message) return;  // nothing to answer without an id
  if (message.value().command == kPageStarted) {
    // A new page in the view: the bumped generation makes answers for the old page drop in send.
    // Its listeners are cleared and every PageObserver service is told.
    ++view.generation;
    listeners_.clear_page(view.label);
    for (auto& service : app_.services()) {
      if (auto* observer = dynamic_cast<PageObserver*>(service.get())) {
        observer->page_started(view.label);
      }
    }
    return;
  }
  Caller caller{view.label, is_local_page(view.window->web_view())};
  // Label, generation and id are copied now, because the answer may come later, from another
  // thread, after the View has changed.
  std::string label = view.label;
  std::uint64_t generation = view.generation;
  Json id = message.value().id;
  // Services may answer from worker threads: every answer goes through the main loop.
  CommandCall call(
      message.value().command, std::move(message.value().args), app_.shared_from_this(), view.label,
      [this, label, generation, id](bool ok, const Json& value) {
        std::string answer = answer_message(id, ok, value);
        app_.post([this, label, generation, answer] { send(label, generation, "answer", answer); });
      });
  router_->route(call, caller);
}

void PageBridge::send(const std::string& label, std::uint64_t generation, const char* function,
                      const std::string& text) {
  auto it = views_.find(label);
  // Answers for a closed window or a replaced page are dropped. A command sent at generation 2
  // whose page reloads, moving the view to 3, is never answered.
  if (it == views_.end() || it->second->generation != generation) return;
  call_page(it->second->window->web_view(), function, text);
}

void PageBridge::deliver_event(const std::optional<std::string>& target, const std::string& event,
                               const Json& payload) {
  for (const auto& registration : listeners_.for_event(event)) {
    // With a target, listeners registered by other pages are skipped.
    if (target && registration.page != *target) continue;
    auto it = views_.find(registration.page);
    if (it == views_.end()) continue;
    call_page(it->second->window->web_view(), "event",
              event_message(registration.handler, event, registration.event_id, payload));
  }
}

// Null for a label with no attached view.
core::WindowControl* PageBridge::window_control(const std::string& label) {
  auto it = views_.find(label);
  return it == views_.end() ? nullptr : it->second->control.get();
}

// The labels come back in the map's key order, which is sorted.
std::vector<std::string> PageBridge::window_labels() {
  std::vector<std::string> labels;
  for (const auto& [label, view] : views_) labels.push_back(label);
  return labels;
}

}  // namespace vemra::desktop::gtk
