import { invoke } from "../../platform";

export type TrayState = "normal" | "offline" | "sync-error" | "notifications" | "timer-active";

/** Switches the tray icon; a failure is dropped. */
export function setTrayIcon(state: TrayState): void {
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
