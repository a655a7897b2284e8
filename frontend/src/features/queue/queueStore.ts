import { storeOpenedOnce } from "../../platform";

export const QUEUE_STORE_FILE = "queue.dat";
export const PENDING_SESSION_KEY = "pending_timer_session";

/** The one open of "queue.dat" for the page's life, its failure included. */
export const loadQueueStore = storeOpenedOnce(QUEUE_STORE_FILE);
