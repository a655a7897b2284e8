import { useEffect, useRef } from "react";

interface Beat {
  id: ReturnType<typeof setInterval>;
  listeners: Set<{ current: () => void }>;
}

// One timer per period: the periodic reads that fall due together run in one tick.
const beats = new Map<number, Beat>();

function join(periodMs: number, listener: { current: () => void }): () => void {
  let beat = beats.get(periodMs);
  if (!beat) {
    const listeners = new Set<{ current: () => void }>();
    const id = setInterval(() => {
      for (const each of [...listeners]) if (listeners.has(each)) each.current();
    }, periodMs);
    beat = { id, listeners };
    beats.set(periodMs, beat);
  }
  beat.listeners.add(listener);
  const joined = beat;
  return () => {
    joined.listeners.delete(listener);
    if (joined.listeners.size === 0 && beats.get(periodMs) === joined) {
      clearInterval(joined.id);
      beats.delete(periodMs);
    }
  };
}

/**
 * Calls the newest callback every `periodMs` while `periodMs` is not null, on
 * the tick it shares with every other caller of the same period: the first
 * call comes at that tick's next beat, at most one period after joining, and
 * every later one a whole period after the one before.
 */
export function useSharedInterval(callback: () => void, periodMs: number | null): void {
  const latest = useRef(callback);
  useEffect(() => {
    latest.current = callback;
  });
  useEffect(() => (periodMs === null ? undefined : join(periodMs, latest)), [periodMs]);
}
