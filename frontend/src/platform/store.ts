/**
 * The page's side of the shell's store service. What the page read of a store
 * file is kept for the page's life: every later read of that key is answered
 * from memory, and every write or deletion through the store keeps what it
 * left. The service holds the only other copy and nothing else changes it
 * while the page runs.
 */
import { nativeBridge, type NativeBridge } from "./bridge";
import {
  STORE_DELETE_COMMAND,
  STORE_GET_COMMAND,
  STORE_LOAD_COMMAND,
  STORE_SAVE_COMMAND,
  STORE_SERVICE,
  STORE_SET_COMMAND,
} from "./bridgeNames";
import { serviceCommand } from "./commands";

export interface Store {
  /** read store key: the value, or undefined for an absent key. */
  get<T>(key: string): Promise<T | undefined>;
  /** write store key */
  set(key: string, value: unknown): Promise<void>;
  /** delete store key: whether the key existed. */
  delete(key: string): Promise<boolean>;
  /** save store: writes the document to disk. */
  save(): Promise<void>;
}

interface KeptKey {
  /** Renewed by every change, so that a read or change begun before it keeps nothing. */
  generation: number;
  /** The value as the service holds it (undefined: absent), once known. */
  value: Promise<unknown> | null;
}

/**
 * What `make` gives, made once for the page load: the bridge is the page
 * load's own, so a new page (in tests, a new bridge) starts with nothing kept.
 */
export function perPageLoad<T>(make: () => T): () => T {
  const made = new WeakMap<NativeBridge, T>();
  return () => {
    const bridge = nativeBridge();
    if (!made.has(bridge)) made.set(bridge, make());
    return made.get(bridge) as T;
  };
}

/**
 * The one open of a store file for the page's life: the first call opens it,
 * every later call gets that same pending open, its failure included.
 */
export function storeOpenedOnce(name: string): () => Promise<Store> {
  return perPageLoad(() => openStore(name));
}

/** open store: the store file of that name in the program's data folder. */
export async function openStore(name: string): Promise<Store> {
  const bridge = nativeBridge();
  const invoke = <T>(command: string, args: Record<string, unknown>) =>
    bridge.invoke(serviceCommand(STORE_SERVICE, command), args) as Promise<T>;
  const rid = await invoke<number>(STORE_LOAD_COMMAND, { path: name });
  const kept = new Map<string, KeptKey>();
  const keptKey = (key: string) => {
    let item = kept.get(key);
    if (!item) kept.set(key, (item = { generation: 0, value: null }));
    return item;
  };
  // Callers get copies, so that none of them changes what the others read.
  const copy = <T>(value: unknown) => (value === undefined ? undefined : (structuredClone(value) as T));

  /** Runs a change of the key; once it has succeeded, and no later change began, the key reads as `value`. */
  async function change<T>(key: string, value: unknown, send: () => Promise<T>): Promise<T> {
    const item = keptKey(key);
    const generation = ++item.generation;
    item.value = null;
    const answer = await send();
    if (item.generation === generation) item.value = Promise.resolve(value);
    return answer;
  }

  return {
    async get<T>(key: string) {
      const item = keptKey(key);
      if (!item.value) {
        const { generation } = item;
        const read = invoke<[unknown, boolean]>(STORE_GET_COMMAND, { rid, key }).then(([value, exists]) => (exists ? value : undefined));
        item.value = read;
        read.catch(() => {
          if (item.generation === generation && item.value === read) item.value = null;
        });
      }
      return copy<T>(await item.value);
    },
    async set(key: string, value: unknown) {
      const stored = structuredClone(value);
      await change(key, stored, () => invoke(STORE_SET_COMMAND, { rid, key, value }));
    },
    delete(key: string) {
      return change(key, undefined, () => invoke<boolean>(STORE_DELETE_COMMAND, { rid, key }));
    },
    async save() {
      await invoke(STORE_SAVE_COMMAND, { rid });
    },
  };
}
