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

/** The running session the last sync opened on the back end, for a stop that rewrites it after the sync. */
let lastSent: { projectId: string; startedAt: string; profileId: string } | null = null;

export function rememberSent(record: StoredPendingSession, profileId: string): void {
  lastSent = { projectId: record.projectId, startedAt: record.startedAt, profileId };
}

function sentFor(current: StoredPendingSession | null, session: PendingTimerSession): string | undefined {
  const same = (other: { projectId: string; startedAt: string }) =>
    other.projectId === session.projectId && other.startedAt === session.startedAt;
  if (current?.sentForProfile && same(current)) return current.sentForProfile;
  if (lastSent && same(lastSent)) return lastSent.profileId;
  return undefined;
}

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
  return {
    localId: record.localId,
    orgId: record.orgId,
    projectId: record.projectId,
    projectName: record.projectName,
    stageId: record.stageId,
    startedAt: record.startedAt,
    endedAt: record.endedAt ?? null,
  };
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
    const sentForProfile = options.sentForProfile ?? sentFor(current, session);
    if (sentForProfile) record.sentForProfile = sentForProfile;
    await writeStoredSession(record);
  });
}
