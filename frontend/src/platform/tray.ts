import { SET_TRAY_ICON_COMMAND, SET_TRAY_TOOLTIP_COMMAND, TRAY_STATES } from "./bridgeNames";
import { invoke } from "./commands";

export type TrayState = (typeof TRAY_STATES)[number];

// The shell starts the tray on "normal".
let shown: TrayState = "normal";
let changes = 0;

/** The icon asked for last, and a count of the requests, which tells whether anything set it since. */
export function trayIconShown(): { state: TrayState; changes: number } {
  return { state: shown, changes };
}

/** Switches the tray icon; a failure is dropped. */
export function setTrayIcon(state: TrayState): void {
  shown = state;
  changes++;
  try {
    invoke(SET_TRAY_ICON_COMMAND, { state }).catch(() => undefined);
  } catch {
    // no bridge: nothing to show the state on
  }
}

/** Sets the tray tooltip; null shows the product name. A failure is dropped. */
export function setTrayTooltip(text: string | null): void {
  try {
    invoke(SET_TRAY_TOOLTIP_COMMAND, { text }).catch(() => undefined);
  } catch {
    // no bridge: nothing to show the text on
  }
}
