export { readPendingSession, writePendingSession, type PendingTimerSession } from "./pendingSession";
export { loadQueueStore, PENDING_SESSION_KEY, QUEUE_STORE_FILE, SET_ASIDE_KEY, WAITING_SESSIONS_KEY } from "./queueStore";
export { syncPendingSession, type SyncResult } from "./syncPendingSession";
