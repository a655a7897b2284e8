export { readPendingSession, writePendingSession, type PendingTimerSession, type WriteOptions } from "./pendingSession";
export { loadQueueStore, PENDING_SESSION_KEY, QUEUE_STORE_FILE } from "./queueStore";
export { syncPendingSession, type SyncResult } from "./syncPendingSession";
