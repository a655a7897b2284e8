import { setTimeout as sleep } from "node:timers/promises";

export { sleep };

/**
 * Calls `probe` until it returns a value other than false, null or undefined,
 * for at most `seconds`; then fails with `what` and the last value or error seen.
 */
export async function eventually(what, probe, seconds = 15) {
  const deadline = Date.now() + seconds * 1000;
  let last;
  for (;;) {
    try {
      const value = await probe();
      if (value !== false && value !== null && value !== undefined) return value;
      last = value;
    } catch (error) {
      last = error;
    }
    if (Date.now() >= deadline) {
      const seen = last instanceof Error ? last.message : JSON.stringify(last);
      throw new Error(`${what} (waited ${seconds} s; last seen: ${seen})`);
    }
    await sleep(250);
  }
}
