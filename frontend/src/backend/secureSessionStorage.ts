import { decryptText, encryptText } from "./sealing";
import { loadSessionStore } from "./sessionStore";

export interface AsyncTextStorage {
  getItem(key: string): Promise<string | null>;
  setItem(key: string, value: string): Promise<void>;
  removeItem(key: string): Promise<void>;
}

// The client reads its session for every request it sends. Each item is read
// and opened once for the page's life: later readers, also those that ask
// while the read runs, share its answer. A write or removal of the item keeps
// what it left instead; a failed read or change keeps nothing, so the next
// reader goes to the file again.
interface KeptItem {
  /** Renewed by every change, so a read that began before one keeps nothing. */
  generation: number;
  value: Promise<string | null> | null;
}

const kept = new Map<string, KeptItem>();

function keptItem(key: string): KeptItem {
  let item = kept.get(key);
  if (!item) {
    item = { generation: 0, value: null };
    kept.set(key, item);
  }
  return item;
}

async function readItem(key: string): Promise<string | null> {
  const store = await loadSessionStore();
  const value = await store.get<unknown>(key);
  if (typeof value !== "string" || value === "") return null;
  return decryptText(value);
}

/** Runs a change of the item; once it has succeeded, and no later change began, the item reads as `value`. */
async function change(key: string, value: string | null, write: () => Promise<void>): Promise<void> {
  const item = keptItem(key);
  const generation = ++item.generation;
  item.value = null;
  await write();
  if (item.generation === generation) item.value = Promise.resolve(value);
}

/** The back-end client's storage: every value is sealed before it reaches "session.dat". */
export const secureSessionStorage: AsyncTextStorage = {
  getItem(key) {
    const item = keptItem(key);
    if (item.value) return item.value;
    const { generation } = item;
    const read = readItem(key);
    item.value = read;
    read.catch(() => {
      if (item.generation === generation && item.value === read) item.value = null;
    });
    return read;
  },
  setItem(key, value) {
    return change(key, value, async () => {
      const store = await loadSessionStore();
      const sealed = await encryptText(value);
      await store.set(key, sealed);
      await store.save();
    });
  },
  removeItem(key) {
    return change(key, null, async () => {
      const store = await loadSessionStore();
      await store.delete(key);
      await store.save();
    });
  },
};
