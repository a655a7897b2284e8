import { storeOpenedOnce } from "../../platform";

export const QUEUE_STORE_FILE = "queue.dat";
/** The queued session of the profile that queued first; records without an owner belong to whoever is signed in. */
export const PENDING_SESSION_KEY = "pending_timer_session";
/** Sessions of further profiles, by profile id, while the first key holds another profile's session. */
export const WAITING_SESSIONS_KEY = "waiting_timer_sessions";
/** What was found under the keys above without being a session: kept for a person to look at, never sent. */
export const SET_ASIDE_KEY = "set_aside_timer_sessions";

/** The one open of "queue.dat" for the page's life, its failure included. */
export const loadQueueStore = storeOpenedOnce(QUEUE_STORE_FILE);
