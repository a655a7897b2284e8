// @ts-check
/**
 * The names the page and the native program both use: the event channels, the
 * drag-region attribute, the tray states and the program's six commands. This
 * file is their one source: the native build makes its header from it
 * (scripts/bridge-names-header.mjs), so every export here is a text or a list
 * of texts.
 */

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
