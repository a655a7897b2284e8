import { vi } from "vitest";
import { installBridgeDouble, type BridgeDouble } from "../../platform/testing/bridgeDouble";

/**
 * Fresh copies of the session storage modules over the given bridge double, as
 * after a page load: the shared open of "session.dat" starts over.
 */
export async function reloadSessionStorage(double: BridgeDouble = installBridgeDouble()) {
  window.__TANDEM_BRIDGE__ = double;
  vi.resetModules();
  const { secureSessionStorage } = await import("../secureSessionStorage");
  return { double, storage: secureSessionStorage };
}
