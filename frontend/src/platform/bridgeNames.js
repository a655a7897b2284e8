// @ts-check
/**
 * The names the page and the native program both use: the page's two globals
 * of the shell's page script, the event channels, the drag-region attribute,
 * the tray states, the program's six commands, the services and the service
 * commands the page sends. This file is their one source: the native build
 * makes its header from it (scripts/bridge-names-header.mjs), so every export
 * here is a text or a list of texts.
 */

/** The page's global through which it sends the native side its commands. */
export const BRIDGE_GLOBAL = "__TANDEM_BRIDGE__";
/** The page's global whose functions the native side calls with answers and events. */
export const NATIVE_GLOBAL = "__TANDEM_NATIVE__";

/** The document events of the activity watcher and the Revit add-in. */
export const REVIT_EVENT_CHANNEL = "vemra://revit-event";
/** The watcher's report that the user has given no input for a while. */
export const IDLE_EVENT_CHANNEL = "vemra://idle-event";
/** The shell's request to switch the panel's view; the tray's settings item sends "settings". */
export const NAVIGATE_EVENT_CHANNEL = "vemra://navigate";

/** The shell's drag-region attribute: a left press on such an element itself moves the window. */
export const DRAG_REGION_ATTRIBUTE = "data-shell-drag-region";

/** The tray states, each with its own icon. */
export const TRAY_STATES = /** @type {const} */ (["normal", "offline", "sync-error", "notifications", "timer-active"]);

export const SHOW_PANEL_COMMAND = "show_panel";
export const KEYCHAIN_GET_COMMAND = "keychain_get";
export const KEYCHAIN_SET_COMMAND = "keychain_set";
export const KEYCHAIN_DELETE_COMMAND = "keychain_delete";
export const SET_TRAY_ICON_COMMAND = "set_tray_icon";
export const SET_TRAY_TOOLTIP_COMMAND = "set_tray_tooltip";

/**
 * A service command crosses the bridge as PREFIX + SERVICE + SEPARATOR +
 * COMMAND: "plugin:notification|notify".
 */
export const SERVICE_COMMAND_PREFIX = "plugin:";
export const SERVICE_COMMAND_SEPARATOR = "|";

/** The services the panel's capability grants, built-in groups first. */
export const APP_SERVICE = "app";
export const EVENT_SERVICE = "event";
export const IMAGE_SERVICE = "image";
export const MENU_SERVICE = "menu";
export const PATH_SERVICE = "path";
export const RESOURCES_SERVICE = "resources";
export const TRAY_SERVICE = "tray";
export const WEBVIEW_SERVICE = "webview";
export const WINDOW_SERVICE = "window";
export const AUTOSTART_SERVICE = "autostart";
export const NOTIFICATION_SERVICE = "notification";
export const OPENER_SERVICE = "opener";
export const PROCESS_SERVICE = "process";
export const STORE_SERVICE = "store";
export const UPDATER_SERVICE = "updater";

/** The service commands the page and its shell script send, each named after its service. */
export const EVENT_LISTEN_COMMAND = "listen";
export const EVENT_UNLISTEN_COMMAND = "unlisten";
export const WINDOW_START_DRAGGING_COMMAND = "start_dragging";
export const WINDOW_TOGGLE_MAXIMIZE_COMMAND = "internal_toggle_maximize";
export const AUTOSTART_ENABLE_COMMAND = "enable";
export const AUTOSTART_DISABLE_COMMAND = "disable";
export const NOTIFICATION_IS_PERMISSION_GRANTED_COMMAND = "is_permission_granted";
export const NOTIFICATION_REQUEST_PERMISSION_COMMAND = "request_permission";
export const NOTIFICATION_NOTIFY_COMMAND = "notify";
export const OPENER_OPEN_URL_COMMAND = "open_url";
export const PROCESS_RESTART_COMMAND = "restart";
export const STORE_LOAD_COMMAND = "load";
export const STORE_GET_COMMAND = "get";
export const STORE_SET_COMMAND = "set";
export const STORE_DELETE_COMMAND = "delete";
export const STORE_SAVE_COMMAND = "save";
export const UPDATER_CHECK_COMMAND = "check";
export const UPDATER_DOWNLOAD_AND_INSTALL_COMMAND = "download_and_install";
