/**
 * The page's side of the shell's command bridge. The shell injects
 * `window.__TANDEM_BRIDGE__` at document start; nothing else in the front end
 * touches it.
 */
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
    __TANDEM_BRIDGE__?: NativeBridge;
  }
}

export function nativeBridge(): NativeBridge {
  const bridge = window.__TANDEM_BRIDGE__;
  if (!bridge) throw new Error("the shell's command bridge is not available in this page");
  return bridge;
}
