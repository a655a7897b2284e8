/**
 * An operation whose callers share the call that is running: one that asks
 * while a call runs gets that call's result or failure instead of starting its
 * own; once it has settled, the next caller starts a new one.
 */
export function shareWhilePending<T>(operation: () => Promise<T>): () => Promise<T> {
  let pending: Promise<T> | null = null;
  return () => {
    if (pending) return pending;
    const started = (async () => operation())().finally(() => {
      pending = null;
    });
    pending = started;
    return started;
  };
}
