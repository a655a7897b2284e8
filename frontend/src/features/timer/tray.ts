import { invoke } from "../../platform";

export type TrayState = "normal" | "offline" | "sync-error" | "notifications" | "timer-active";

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
    invoke("set_tray_icon", { state }).catch(() => undefined);
  } catch {
    // no bridge: nothing to show the state on
  }
}

/** Sets the tray tooltip; null shows the product name. A failure is dropped. */
export function setTrayTooltip(text: string | null): void {
  try {
    invoke("set_tray_tooltip", { text }).catch(() => undefined);
  } catch {
    // no bridge: nothing to show the text on
  }
}
