import { decryptText, encryptText } from "./sealing";
import { loadSessionStore } from "./sessionStore";

export interface AsyncTextStorage {
  getItem(key: string): Promise<string | null>;
  setItem(key: string, value: string): Promise<void>;
  removeItem(key: string): Promise<void>;
}

/** The back-end client's storage: every value is sealed before it reaches "session.dat". */
export const secureSessionStorage: AsyncTextStorage = {
  async getItem(key) {
    const store = await loadSessionStore();
    const value = await store.get<unknown>(key);
    if (typeof value !== "string" || value === "") return null;
    return decryptText(value);
  },
  async setItem(key, value) {
    const store = await loadSessionStore();
    const sealed = await encryptText(value);
    await store.set(key, sealed);
    await store.save();
  },
  async removeItem(key) {
    const store = await loadSessionStore();
    await store.delete(key);
    await store.save();
  },
};
