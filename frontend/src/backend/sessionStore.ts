import { openStore, type Store } from "../platform";

export const SESSION_STORE_FILE = "session.dat";

let pendingOpen: Promise<Store> | null = null;

/** The one open of "session.dat" for the page's life, shared by every caller, its failure included. */
export function loadSessionStore(): Promise<Store> {
  pendingOpen ??= openStore(SESSION_STORE_FILE);
  return pendingOpen;
}
