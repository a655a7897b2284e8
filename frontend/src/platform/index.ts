/**
 * The operations of the desktop shell that the front end uses. This folder is
 * the only code that reaches the shell.
 */
import { nativeBridge } from "./bridge";
import {
  AUTOSTART_DISABLE_COMMAND,
  AUTOSTART_ENABLE_COMMAND,
  AUTOSTART_SERVICE,
  DRAG_REGION_ATTRIBUTE,
  EVENT_LISTEN_COMMAND,
  EVENT_SERVICE,
  EVENT_UNLISTEN_COMMAND,
  OPENER_OPEN_URL_COMMAND,
  OPENER_SERVICE,
  PROCESS_RESTART_COMMAND,
  PROCESS_SERVICE,
  SHOW_PANEL_COMMAND,
  UPDATER_CHECK_COMMAND,
  UPDATER_DOWNLOAD_AND_INSTALL_COMMAND,
  UPDATER_SERVICE,
} from "./bridgeNames";
import { invoke, serviceCommand } from "./commands";

export type { NativeBridge } from "./bridge";
export * from "./bridgeNames";
export { invoke, serviceCommand } from "./commands";
export {
  isNotificationPermissionGranted,
  notifyIfPermitted,
  requestNotificationPermission,
  showNotification,
} from "./notifications";
export { setTrayIcon, setTrayTooltip, trayIconShown, type TrayState } from "./tray";

// ---- drag regions ----

/** Props that make an element a drag region: `<header {...dragRegion}>`. */
export const dragRegion = { [DRAG_REGION_ATTRIBUTE]: "true" } as const;

// ---- commands and events ----

export interface ShellEvent<T> {
  event: string;
  id: number;
  payload: T;
}

export type UnlistenFn = () => void;

/** listen to event: from any source. Resolves once the listening is set up. */
export async function listen<T>(event: string, handler: (event: ShellEvent<T>) => void): Promise<UnlistenFn> {
  const bridge = nativeBridge();
  const handlerId = bridge.transformCallback((message) => handler(message as ShellEvent<T>));
  const eventId = await invoke<number>(serviceCommand(EVENT_SERVICE, EVENT_LISTEN_COMMAND), {
    event,
    target: { kind: "Any" },
    handler: handlerId,
  });
  return () => {
    bridge.unregisterCallback(handlerId);
    void invoke(serviceCommand(EVENT_SERVICE, EVENT_UNLISTEN_COMMAND), { event, eventId }).catch(() => undefined);
  };
}

/** stop listening */
export function stopListening(unlisten: UnlistenFn): void {
  unlisten();
}

/**
 * listen to event for an owner that may go away before the listening is set
 * up: the returned stop ends the listening at once, or as soon as it is set up.
 * A failed setup leaves nothing to stop.
 */
export function listenUntilStopped<T>(event: string, handler: (payload: T) => void): () => void {
  let stopped = false;
  let unlisten: UnlistenFn | null = null;
  listen<T>(event, (message) => handler(message.payload)).then(
    (fn) => {
      if (stopped) stopListening(fn);
      else unlisten = fn;
    },
    () => undefined,
  );
  return () => {
    stopped = true;
    if (unlisten) stopListening(unlisten);
    unlisten = null;
  };
}

// ---- store files ----

export { openStore, perPageLoad, storeOpenedOnce, type Store } from "./store";

// ---- the program's panel ----

/** The program's `show_panel` command: shows and focuses the panel where it stands. */
export async function showPanel(): Promise<void> {
  await invoke(SHOW_PANEL_COMMAND);
}

// ---- start at login, URL opener, process ----

/** enable start at login */
export async function enableStartAtLogin(): Promise<void> {
  await invoke(serviceCommand(AUTOSTART_SERVICE, AUTOSTART_ENABLE_COMMAND));
}

/** disable start at login */
export async function disableStartAtLogin(): Promise<void> {
  await invoke(serviceCommand(AUTOSTART_SERVICE, AUTOSTART_DISABLE_COMMAND));
}

/** open URL in browser */
export async function openUrlInBrowser(url: string): Promise<void> {
  await invoke(serviceCommand(OPENER_SERVICE, OPENER_OPEN_URL_COMMAND), { url });
}

// ---- updates ----

/** What the updater's check answers when the release manifest lists a newer version. */
export interface UpdateHandle {
  /** The shell's resource id of the pending update, passed back to install it. */
  rid: number;
  /** The manifest's version text. */
  version: string;
  notes: string | null;
  pub_date: string | null;
}

function isUpdateHandle(value: unknown): value is UpdateHandle {
  if (typeof value !== "object" || value === null) return false;
  const { rid, version } = value as Record<string, unknown>;
  return typeof rid === "number" && typeof version === "string";
}

/** check for update: the newer release, or null when the running version is the latest. */
export async function checkForUpdate(): Promise<UpdateHandle | null> {
  const answer = await invoke<unknown>(serviceCommand(UPDATER_SERVICE, UPDATER_CHECK_COMMAND));
  if (answer === null || answer === undefined) return null;
  if (!isUpdateHandle(answer)) throw new Error("the updater answered its check with no usable update");
  return answer;
}

/** download and install update: downloads, verifies and installs the release the handle names. */
export async function downloadAndInstallUpdate(update: UpdateHandle): Promise<void> {
  await invoke(serviceCommand(UPDATER_SERVICE, UPDATER_DOWNLOAD_AND_INSTALL_COMMAND), { rid: update.rid });
}

/** restart application */
export async function restartApplication(): Promise<void> {
  await invoke(serviceCommand(PROCESS_SERVICE, PROCESS_RESTART_COMMAND));
}
