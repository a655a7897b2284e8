import { useEffect, useRef } from "react";

const MINUTE_MS = 60_000;

/** Calls the newest callback at every full minute of the clock while `active`. */
export function useMinuteTick(callback: () => void, active: boolean): void {
  const latest = useRef(callback);
  useEffect(() => {
    latest.current = callback;
  });
  useEffect(() => {
    if (!active) return;
    let id: ReturnType<typeof setTimeout>;
    const schedule = () => {
      id = setTimeout(() => {
        latest.current();
        schedule();
      }, MINUTE_MS - (Date.now() % MINUTE_MS));
    };
    schedule();
    return () => clearTimeout(id);
  }, [active]);
}
