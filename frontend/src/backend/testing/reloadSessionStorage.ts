import { vi } from "vitest";
import { installAsBridge, installBridgeDouble, type BridgeDouble } from "../../platform/testing/bridgeDouble";

/**
 * Fresh copies of the session storage modules over the given bridge double, as
 * after a page load: the shared open of "session.dat" starts over.
 */
export async function reloadSessionStorage(double: BridgeDouble = installBridgeDouble()) {
  installAsBridge(double);
  vi.resetModules();
  const { secureSessionStorage } = await import("../secureSessionStorage");
  return { double, storage: secureSessionStorage };
}
