import { shareWhilePendingByKey } from "../hooks";
import { decryptText, encryptText } from "./sealing";
import { loadSessionStore } from "./sessionStore";

export interface AsyncTextStorage {
  getItem(key: string): Promise<string | null>;
  setItem(key: string, value: string): Promise<void>;
  removeItem(key: string): Promise<void>;
}

// The client reads its session once for each request it sends, and sends
// several at the same moment: readers of a key that ask while a read of it
// runs get that read's answer. A change of the key starts the next read anew.
const reads = shareWhilePendingByKey(async (key: string) => {
  const store = await loadSessionStore();
  const value = await store.get<unknown>(key);
  if (typeof value !== "string" || value === "") return null;
  return decryptText(value);
});

/** The back-end client's storage: every value is sealed before it reaches "session.dat". */
export const secureSessionStorage: AsyncTextStorage = {
  getItem(key) {
    return reads.run(key);
  },
  async setItem(key, value) {
    reads.forget(key);
    const store = await loadSessionStore();
    const sealed = await encryptText(value);
    await store.set(key, sealed);
    await store.save();
  },
  async removeItem(key) {
    reads.forget(key);
    const store = await loadSessionStore();
    await store.delete(key);
    await store.save();
  },
};
