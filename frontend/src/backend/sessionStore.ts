import { storeOpenedOnce } from "../platform";

export const SESSION_STORE_FILE = "session.dat";

/** The one open of "session.dat" for the page's life, shared by every caller, its failure included. */
export const loadSessionStore = storeOpenedOnce(SESSION_STORE_FILE);
