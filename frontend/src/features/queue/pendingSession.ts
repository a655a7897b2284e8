import { loadQueueStore, PENDING_SESSION_KEY } from "./queueStore";

/** The one timer session the back end has not taken yet. */
export interface PendingTimerSession {
  localId: string;
  orgId: string;
  projectId: string;
  projectName: string;
  stageId: string | null;
  startedAt: string;
  endedAt: string | null;
}

/**
 * The record as kept in "queue.dat": once a send has begun it also names the
 * profile it was sent for, so a later sync looks the entry up before sending
 * again (the program may have ended between the back end's answer and the
 * removal of the record).
 */
export interface StoredPendingSession extends PendingTimerSession {
  sentForProfile?: string;
}

let tail: Promise<unknown> = Promise.resolve();

/** Runs the queue's writes and syncs one after another, never interleaved. */
export function exclusive<T>(operation: () => Promise<T>): Promise<T> {
  const result = tail.then(operation, operation);
  tail = result.catch(() => undefined);
  return result;
}

export async function readStoredSession(): Promise<StoredPendingSession | null> {
  const store = await loadQueueStore();
  const value = await store.get<StoredPendingSession | null>(PENDING_SESSION_KEY);
  return value ?? null;
}

export async function writeStoredSession(record: StoredPendingSession | null): Promise<void> {
  const store = await loadQueueStore();
  if (record === null) await store.delete(PENDING_SESSION_KEY);
  else await store.set(PENDING_SESSION_KEY, record);
  await store.save();
}

/** The queued session, or null when none waits. */
export async function readPendingSession(): Promise<PendingTimerSession | null> {
  const record = await readStoredSession();
  if (record === null) return null;
  const { sentForProfile: _sent, ...session } = record;
  return session;
}

export interface WriteOptions {
  /** The session may already have reached the back end for this profile (a start whose answer was lost). */
  sentForProfile?: string;
}

/**
 * Replaces the queued session (null removes it) and saves the file. A rewrite
 * of a session whose send had begun keeps that mark, so it is never sent twice.
 */
export function writePendingSession(session: PendingTimerSession | null, options: WriteOptions = {}): Promise<void> {
  return exclusive(async () => {
    if (session === null) return writeStoredSession(null);
    const current = await readStoredSession();
    const record: StoredPendingSession = {
      localId: session.localId,
      orgId: session.orgId,
      projectId: session.projectId,
      projectName: session.projectName,
      stageId: session.stageId,
      startedAt: session.startedAt,
      endedAt: session.endedAt,
    };
    if (current?.sentForProfile && current.projectId === session.projectId && current.startedAt === session.startedAt) {
      record.sentForProfile = current.sentForProfile;
    }
    if (options.sentForProfile) record.sentForProfile = options.sentForProfile;
    await writeStoredSession(record);
  });
}
