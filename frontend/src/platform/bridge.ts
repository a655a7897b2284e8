/**
 * The page's side of the shell's command bridge. The shell's page script
 * defines the page's global BRIDGE_GLOBAL at document start; nothing else in
 * the front end touches it.
 */
import { BRIDGE_GLOBAL } from "./bridgeNames";

export interface NativeBridge {
  /** Sends one command to the native side; the promise settles with its answer. */
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  /** Registers a page function the native side can call by the returned id. */
  transformCallback(callback: (message: unknown) => void, once?: boolean): number;
  /** Forgets a callback registered with transformCallback. */
  unregisterCallback(id: number): void;
}

declare global {
  interface Window {
    [BRIDGE_GLOBAL]?: NativeBridge;
  }
}

export function nativeBridge(): NativeBridge {
  const bridge = window[BRIDGE_GLOBAL];
  if (!bridge) throw new Error("the shell's command bridge is not available in this page");
  return bridge;
}
