import { run } from "./processes.js";

/**
 * Gives the scenario's network namespace a network the web view counts as
 * one: a default route over a tun interface that nothing reads, so no packet
 * leaves the namespace. Until then the namespace has loopback alone, which
 * the web view reports as offline.
 */
export async function connectNetwork() {
  await run("ip", ["tuntap", "add", "dev", "e2e-net", "mode", "tun"]);
  await run("ip", ["addr", "add", "192.0.2.10/24", "dev", "e2e-net"]);
  await run("ip", ["link", "set", "e2e-net", "up"]);
  await run("ip", ["route", "add", "default", "via", "192.0.2.1", "dev", "e2e-net"]);
}
