#include <initializer_list>
#include <string>

#include "context/app_context.hpp"
#include "frontend/bridge_names.hpp"

namespace vemra::context {
namespace {

namespace names = bridge_names;

struct ServiceGrant {
  const char* service;
  std::initializer_list<const char*> commands;
};

// The commands the panel's permission sets resolve to, by service. The core's
// nine default sets, the default sets of the six enabled services and the
// window service's start-dragging permission. The commands the page sends are
// named by their shared constants.
const ServiceGrant kGrants[] = {
    {names::APP_SERVICE,
     {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
      "supports_multiple_windows", "version", "shell_version"}},
    {names::EVENT_SERVICE,
     {"emit", "emit_to", names::EVENT_LISTEN_COMMAND, names::EVENT_UNLISTEN_COMMAND}},
    {names::IMAGE_SERVICE, {"from_bytes", "from_path", "new", "rgba", "size"}},
    {names::MENU_SERVICE,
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
    {names::PATH_SERVICE,
     {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
      "resolve_directory"}},
    {names::RESOURCES_SERVICE, {"close"}},
    {names::TRAY_SERVICE,
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
      "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
      "set_title", "set_tooltip", "set_visible"}},
    {names::WEBVIEW_SERVICE,
     {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {names::WINDOW_SERVICE,
     {"activity_name",
      "available_monitors",
      "current_monitor",
      "cursor_position",
      "get_all_windows",
      "inner_position",
      "inner_size",
      names::WINDOW_TOGGLE_MAXIMIZE_COMMAND,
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
      names::WINDOW_START_DRAGGING_COMMAND,
      "theme",
      "title"}},
    {names::AUTOSTART_SERVICE,
     {names::AUTOSTART_DISABLE_COMMAND, names::AUTOSTART_ENABLE_COMMAND, "is_enabled"}},
    {names::NOTIFICATION_SERVICE,
     {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active",
      "get_pending", names::NOTIFICATION_IS_PERMISSION_GRANTED_COMMAND, "list_channels",
      names::NOTIFICATION_NOTIFY_COMMAND, "permission_state", "register_action_types",
      "register_listener", "remove_active", names::NOTIFICATION_REQUEST_PERMISSION_COMMAND,
      "show"}},
    {names::OPENER_SERVICE, {names::OPENER_OPEN_URL_COMMAND, "reveal_item_in_dir"}},
    {names::PROCESS_SERVICE, {"exit", names::PROCESS_RESTART_COMMAND}},
    {names::STORE_SERVICE,
     {"clear", names::STORE_DELETE_COMMAND, "entries", names::STORE_GET_COMMAND, "get_store", "has",
      "keys", "length", names::STORE_LOAD_COMMAND, "reload", "reset", names::STORE_SAVE_COMMAND,
      names::STORE_SET_COMMAND, "values"}},
    {names::UPDATER_SERVICE,
     {names::UPDATER_CHECK_COMMAND, "download", names::UPDATER_DOWNLOAD_AND_INSTALL_COMMAND,
      "install"}},
};

}  // namespace

std::string service_command_name(std::string_view service, std::string_view command) {
  std::string name = names::SERVICE_COMMAND_PREFIX;
  name.append(service).append(names::SERVICE_COMMAND_SEPARATOR).append(command);
  return name;
}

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
      cap.allowed_commands.push_back(service_command_name(grant.service, command));
    }
  }
  cap.opener_allow = {{"mailto:*"}, {"tel:*"}, {"http://*"}, {"https://*"}};
  return cap;
}

}  // namespace vemra::context
