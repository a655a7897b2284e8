import { openStore, type Store } from "../../platform";

export const QUEUE_STORE_FILE = "queue.dat";
export const PENDING_SESSION_KEY = "pending_timer_session";

let pendingOpen: Promise<Store> | null = null;

/** The one open of "queue.dat" for the page's life, its failure included. */
export function loadQueueStore(): Promise<Store> {
  pendingOpen ??= openStore(QUEUE_STORE_FILE);
  return pendingOpen;
}
