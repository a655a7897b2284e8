import { createSerialQueue } from "../../hooks";
import { loadQueueStore, PENDING_SESSION_KEY, SET_ASIDE_KEY, WAITING_SESSIONS_KEY } from "./queueStore";

/** The one timer session of a profile that the back end has not taken yet. */
export interface PendingTimerSession {
  /** A random UUID made anew at every write, so a sync tells a rewritten record from the one it sent. */
  localId: string;
  orgId: string;
  projectId: string;
  projectName: string;
  stageId: string | null;
  /** UTC ISO 8601 with milliseconds and "Z", from the front end's clock. */
  startedAt: string;
  /** Null while the session runs. */
  endedAt: string | null;
}

/**
 * The record as "queue.dat" keeps it: the session's fields in the order
 * above, then the profile it belongs to.
 */
export interface StoredPendingSession extends PendingTimerSession {
  /**
   * The profile that worked the session: it is booked to that profile only,
   * and looked up on the back end before it is sent (a start whose answer was
   * lost may have reached it). Files written before the mark existed have
   * records without it, which belong to whoever is signed in.
   */
  sentForProfile?: string;
}

/** A value found in "queue.dat" that is not a session, as it was set aside. */
export interface SetAsideRecord {
  key: string;
  value: unknown;
  setAsideAt: string;
}

// Every read-modify-write of "queue.dat" runs after the ones before it. A
// step holds this only for its store calls, never across a back-end call.
const queueFile = createSerialQueue();

/** Runs a step on "queue.dat" after the ones queued before it. */
export function onQueueFile<T>(step: () => Promise<T>): Promise<T> {
  return queueFile.run(step);
}

const isText = (value: unknown): value is string => typeof value === "string";
const isId = (value: unknown): value is string => isText(value) && value.length > 0;
const isTime = (value: unknown): value is string => isText(value) && !Number.isNaN(Date.parse(value));

/** The record in its stored field order, or null when the value is not a well-formed session. */
function wellFormed(value: unknown): StoredPendingSession | null {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return null;
  const field = value as Record<string, unknown>;
  const { localId, orgId, projectId, projectName, stageId, startedAt, endedAt, sentForProfile } = field;
  if (!isText(localId) || !isId(orgId) || !isId(projectId) || !isText(projectName)) return null;
  if (!(stageId === null || isId(stageId)) || !isTime(startedAt)) return null;
  // a record written without its end is a running session, for the timer and the sync alike
  if (!(endedAt === undefined || endedAt === null || isTime(endedAt))) return null;
  if (!(sentForProfile === undefined || isId(sentForProfile))) return null;
  const record: StoredPendingSession = { localId, orgId, projectId, projectName, stageId, startedAt, endedAt: endedAt ?? null };
  if (sentForProfile !== undefined) record.sentForProfile = sentForProfile;
  return record;
}

interface QueueFile {
  first: StoredPendingSession | null;
  waiting: Record<string, StoredPendingSession>;
}

/**
 * The sessions in "queue.dat". What is not a session is moved under a key of
 * its own, with one line on the console, and the file saved: a broken record
 * never stands in the timer's way, and nothing is thrown away.
 */
async function readQueueFile(): Promise<QueueFile> {
  const store = await loadQueueStore();
  const setAside: SetAsideRecord[] = [];
  const setAsideAt = new Date().toISOString();
  const found = (await store.get<unknown>(PENDING_SESSION_KEY)) ?? null;
  const first = found === null ? null : wellFormed(found);
  if (found !== null && first === null) setAside.push({ key: PENDING_SESSION_KEY, value: found, setAsideAt });

  const waitingFound = (await store.get<unknown>(WAITING_SESSIONS_KEY)) ?? null;
  const waiting: Record<string, StoredPendingSession> = {};
  let waitingChanged = false;
  if (waitingFound !== null && (typeof waitingFound !== "object" || Array.isArray(waitingFound))) {
    setAside.push({ key: WAITING_SESSIONS_KEY, value: waitingFound, setAsideAt });
    waitingChanged = true;
  } else if (waitingFound !== null) {
    for (const [profileId, value] of Object.entries(waitingFound)) {
      const record = wellFormed(value);
      if (record && record.sentForProfile === profileId) waiting[profileId] = record;
      else {
        setAside.push({ key: `${WAITING_SESSIONS_KEY}.${profileId}`, value, setAsideAt });
        waitingChanged = true;
      }
    }
  }

  if (setAside.length > 0) {
    const before = (await store.get<unknown>(SET_ASIDE_KEY)) ?? [];
    await store.set(SET_ASIDE_KEY, [...(Array.isArray(before) ? before : [before]), ...setAside]);
    if (found !== null && first === null) await store.delete(PENDING_SESSION_KEY);
    if (waitingChanged) await writeWaiting(waiting);
    await store.save();
    for (const record of setAside)
      console.warn(`queue.dat: "${record.key}" is not a timer session; set aside under "${SET_ASIDE_KEY}" and not sent`);
  }
  return { first, waiting };
}

async function writeWaiting(waiting: Record<string, StoredPendingSession>): Promise<void> {
  const store = await loadQueueStore();
  if (Object.keys(waiting).length === 0) await store.delete(WAITING_SESSIONS_KEY);
  else await store.set(WAITING_SESSIONS_KEY, waiting);
}

/** Whether the record in the first key is the profile's: its own, or one without an owner. */
const firstIsOf = (file: QueueFile, profileId: string) =>
  file.first !== null && (file.first.sentForProfile === undefined || file.first.sentForProfile === profileId);

/** The profile's queued record; never another profile's. Only for steps run on the queue file. */
export async function readStoredSession(profileId: string): Promise<StoredPendingSession | null> {
  const file = await readQueueFile();
  if (firstIsOf(file, profileId)) return file.first;
  return file.waiting[profileId] ?? null;
}

/**
 * Replaces the profile's queued record (null removes it) and saves the file;
 * other profiles' records stay as they are. Only for steps run on the queue file.
 */
export async function writeStoredSession(profileId: string, record: StoredPendingSession | null): Promise<void> {
  const store = await loadQueueStore();
  const file = await readQueueFile();
  const inFirst = file.first === null || firstIsOf(file, profileId);
  if (inFirst && !(record === null && file.first === null)) {
    if (record === null) await store.delete(PENDING_SESSION_KEY);
    else await store.set(PENDING_SESSION_KEY, record);
    if (record !== null && profileId in file.waiting) {
      delete file.waiting[profileId];
      await writeWaiting(file.waiting);
    }
  } else {
    if (record === null) delete file.waiting[profileId];
    else file.waiting[profileId] = record;
    await writeWaiting(file.waiting);
  }
  await store.save();
}

const asSession = (record: StoredPendingSession): PendingTimerSession => ({
  localId: record.localId,
  orgId: record.orgId,
  projectId: record.projectId,
  projectName: record.projectName,
  stageId: record.stageId,
  startedAt: record.startedAt,
  endedAt: record.endedAt,
});

/** The profile's queued session, or null when none of its own waits. */
export function readPendingSession(profileId: string): Promise<PendingTimerSession | null> {
  return onQueueFile(async () => {
    const record = await readStoredSession(profileId);
    return record && asSession(record);
  });
}

/**
 * Replaces the profile's queued session (null removes it) and saves the file.
 * The record is marked as the profile's. It waits for other steps on the file
 * only, never for a sync's back-end calls.
 */
export function writePendingSession(session: PendingTimerSession | null, profileId: string): Promise<void> {
  return onQueueFile(() => writeStoredSession(profileId, session && { ...asSession(session), sentForProfile: profileId }));
}
