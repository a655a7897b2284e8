/** Calls of an operation by key, where callers share the call that is running for their key. */
export interface SharedCalls<K, T> {
  /** The running call's result or failure for the key, or that of a new call when none runs. */
  run(key: K): Promise<T>;
  /** Lets the next caller of the key start a new call even while one runs: its answer may be out of date. */
  forget(key: K): void;
}

export function shareWhilePendingByKey<K, T>(operation: (key: K) => Promise<T>): SharedCalls<K, T> {
  const pending = new Map<K, Promise<T>>();
  return {
    run(key) {
      const running = pending.get(key);
      if (running) return running;
      const started = (async () => operation(key))().finally(() => {
        if (pending.get(key) === started) pending.delete(key);
      });
      pending.set(key, started);
      return started;
    },
    forget(key) {
      pending.delete(key);
    },
  };
}

/**
 * An operation whose callers share the call that is running: one that asks
 * while a call runs gets that call's result or failure instead of starting its
 * own; once it has settled, the next caller starts a new one.
 */
export function shareWhilePending<T>(operation: () => Promise<T>): () => Promise<T> {
  const shared = shareWhilePendingByKey<null, T>(() => operation());
  return () => shared.run(null);
}
