#include <initializer_list>
#include <string>

#include "context/app_context.hpp"

namespace vemra::context {
namespace {

struct ServiceGrant {
  const char* service;
  std::initializer_list<const char*> commands;
};

// The commands the panel's permission sets resolve to, by service. The core's
// nine default sets, the default sets of the six enabled services and the
// window service's start-dragging permission.
const ServiceGrant kGrants[] = {
    {"app",
     {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
      "supports_multiple_windows", "version", "shell_version"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu",
     {"append",
      "create_default",
      "get",
      "insert",
      "is_checked",
      "is_enabled",
      "items",
      "new",
      "popup",
      "prepend",
      "remove",
      "remove_at",
      "set_accelerator",
      "set_as_app_menu",
      "set_as_help_menu_for_nsapp",
      "set_as_window_menu",
      "set_as_windows_menu_for_nsapp",
      "set_checked",
      "set_enabled",
      "set_icon",
      "set_text",
      "text"}},
    {"path",
     {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
      "resolve_directory"}},
    {"resources", {"close"}},
    {"tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
      "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
      "set_title", "set_tooltip", "set_visible"}},
    {"webview",
     {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window",
     {"activity_name",
      "available_monitors",
      "current_monitor",
      "cursor_position",
      "get_all_windows",
      "inner_position",
      "inner_size",
      "internal_toggle_maximize",
      "is_always_on_top",
      "is_closable",
      "is_decorated",
      "is_enabled",
      "is_focused",
      "is_fullscreen",
      "is_maximizable",
      "is_maximized",
      "is_minimizable",
      "is_minimized",
      "is_resizable",
      "is_visible",
      "monitor_from_point",
      "outer_position",
      "outer_size",
      "primary_monitor",
      "scale_factor",
      "scene_identifier",
      "start_dragging",
      "theme",
      "title"}},
    {"autostart", {"disable", "enable", "is_enabled"}},
    {"notification",
     {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active",
      "get_pending", "is_permission_granted", "list_channels", "notify", "permission_state",
      "register_action_types", "register_listener", "remove_active", "request_permission", "show"}},
    {"opener", {"open_url", "reveal_item_in_dir"}},
    {"process", {"exit", "restart"}},
    {"store",
     {"clear", "delete", "entries", "get", "get_store", "has", "keys", "length", "load", "reload",
      "reset", "save", "set", "values"}},
    {"updater", {"check", "download", "download_and_install", "install"}},
};

}  // namespace

// The permission data of the panel's page, resolved at build time.
Capability panel_capability() {
  Capability cap;
  cap.identifier = "panel-capability";
  cap.permission_sets = {
      "core:app:default",     "core:event:default",
      "core:image:default",   "core:menu:default",
      "core:path:default",    "core:resources:default",
      "core:tray:default",    "core:webview:default",
      "core:window:default",  "autostart:default",
      "notification:default", "opener:default",
      "process:default",      "store:default",
      "updater:default",      "core:window:allow-start-dragging",
  };
  cap.windows = {"panel"};
  cap.local_only = true;
  for (const auto& grant : kGrants) {
    for (const char* command : grant.commands) {
      cap.allowed_commands.push_back(std::string("plugin:") + grant.service + "|" + command);
    }
  }
  cap.opener_allow = {{"mailto:*"}, {"tel:*"}, {"http://*"}, {"https://*"}};
  return cap;
}

}  // namespace vemra::context
