import { useSyncExternalStore } from "react";

function subscribe(onChange: () => void): () => void {
  document.addEventListener("visibilitychange", onChange);
  return () => document.removeEventListener("visibilitychange", onChange);
}

const isVisible = () => document.visibilityState !== "hidden";

/** Whether the page can be seen: false while its window is hidden. */
export function usePageVisible(): boolean {
  return useSyncExternalStore(subscribe, isVisible);
}
