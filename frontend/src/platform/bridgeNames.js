// @ts-check
/**
 * The names the page and the native program both use: the page's two globals
 * of the shell's page script, the event channels, the drag-region attribute,
 * the tray states, the program's six commands and the service commands the
 * page script sends. This
 * file is their one source: the native build makes its header from it
 * (scripts/bridge-names-header.mjs), so every export here is a text or a list
 * of texts.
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

/** The services, and their commands, that the page script sends as "plugin:SERVICE|COMMAND". */
export const WINDOW_SERVICE = "window";
export const START_DRAGGING_COMMAND = "start_dragging";
export const TOGGLE_MAXIMIZE_COMMAND = "internal_toggle_maximize";
export const NOTIFICATION_SERVICE = "notification";
export const NOTIFY_COMMAND = "notify";
export const REQUEST_PERMISSION_COMMAND = "request_permission";
export const OPENER_SERVICE = "opener";
export const OPEN_URL_COMMAND = "open_url";
