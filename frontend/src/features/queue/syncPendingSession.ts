import { createSerialQueue } from "../../hooks";
import { fetchRunningEntry, findEntriesByStart, insertCompletedEntry, startEntry, stopEntry, type RequestOptions } from "../records";
import { onQueueFile, readStoredSession, writeStoredSession, type StoredPendingSession } from "./pendingSession";

export type SyncResult =
  | { status: "none" }
  | { status: "synced-completed" }
  | {
      status: "synced-running";
      startedAt: string;
      entryId: string;
      projectId: string;
      projectName: string;
      stageId: string | null;
    }
  | { status: "failed" };

/**
 * How long a sync waits for each answer of the back end. A request it gave up
 * on may still have reached the back end: the record is marked by then, so the
 * next sync looks the entry up instead of sending it again.
 */
const SYNC_REQUEST_TIMEOUT_MS = 5_000;

interface AcceptedEntry {
  id: string;
  started_at: string;
  ended_at: string | null;
}

const syncs = createSerialQueue();

// Sent once, without the client's retries: a sync that cannot reach the back end fails at once and tries again later.
const withDeadline = (): RequestOptions => ({ signal: AbortSignal.timeout(SYNC_REQUEST_TIMEOUT_MS), retry: false });

/** The profile's record as it stands, marked as the profile's before anything is sent. */
async function claim(profileId: string): Promise<{ record: StoredPendingSession; sentBefore: boolean } | null> {
  const record = await readStoredSession(profileId);
  if (record === null) return null;
  if (record.sentForProfile) return { record, sentBefore: true };
  const marked = { ...record, sentForProfile: profileId };
  await writeStoredSession(profileId, marked);
  return { record: marked, sentBefore: false };
}

/**
 * The session as it can be booked next to the profile's open entry, which is
 * ended where the session begins: one profile never has overlapping time. A
 * session that began before the open entry ends where that entry begins.
 */
async function besideOpenEntry(record: StoredPendingSession, profileId: string): Promise<StoredPendingSession> {
  const open = await fetchRunningEntry(profileId, withDeadline());
  if (!open) return record;
  const openStart = Date.parse(open.started_at);
  if (openStart <= Date.parse(record.startedAt)) {
    await stopEntry(open.id, record.startedAt, withDeadline());
    return record;
  }
  if (record.endedAt !== null && Date.parse(record.endedAt) <= openStart) return record;
  return { ...record, endedAt: new Date(openStart).toISOString() };
}

async function send(record: StoredPendingSession, profileId: string): Promise<AcceptedEntry> {
  const entry = { orgId: record.orgId, projectId: record.projectId, stageId: record.stageId, profileId, startedAt: record.startedAt };
  if (record.endedAt !== null) {
    await insertCompletedEntry({ ...entry, endedAt: record.endedAt }, withDeadline());
    return { id: "", started_at: record.startedAt, ended_at: record.endedAt };
  }
  const row = await startEntry(entry, withDeadline());
  return { id: row.id, started_at: row.started_at, ended_at: row.ended_at };
}

/** The entry the back end holds for the record once this returns: found, or sent now. */
async function deliver(record: StoredPendingSession, sentBefore: boolean, profileId: string): Promise<AcceptedEntry> {
  const found = sentBefore ? (await findEntriesByStart(profileId, record.projectId, record.startedAt, withDeadline()))[0] : undefined;
  if (!found) return send(await besideOpenEntry(record, profileId), profileId);
  if (record.endedAt !== null && found.ended_at === null) {
    await stopEntry(found.id, record.endedAt, withDeadline());
    return { ...found, ended_at: record.endedAt };
  }
  return found;
}

function answerFor(record: StoredPendingSession, accepted: AcceptedEntry): SyncResult {
  if (record.endedAt !== null || accepted.ended_at !== null) return { status: "synced-completed" };
  return {
    status: "synced-running",
    startedAt: accepted.started_at,
    entryId: accepted.id,
    projectId: record.projectId,
    projectName: record.projectName,
    stageId: record.stageId,
  };
}

/** Removes the record it sent; false when a stop rewrote it meanwhile, which then still waits. */
async function removeIfUnchanged(sent: StoredPendingSession, profileId: string): Promise<boolean> {
  const current = await readStoredSession(profileId);
  if (current !== null && current.localId !== sent.localId) return false;
  if (current !== null) await writeStoredSession(profileId, null);
  return true;
}

async function sendQueued(profileId: string): Promise<SyncResult> {
  let answer: SyncResult = { status: "none" };
  for (;;) {
    const claimed = await onQueueFile(() => claim(profileId));
    if (claimed === null) return answer;
    const accepted = await deliver(claimed.record, claimed.sentBefore, profileId);
    answer = answerFor(claimed.record, accepted);
    // A record rewritten while it was sent goes round again: being marked, it
    // is looked up, and a stop's end is set on the entry just sent.
    if (await onQueueFile(() => removeIfUnchanged(claimed.record, profileId))) return answer;
  }
}

/**
 * Sends the signed-in profile's queued session, never another profile's: a finished one as a
 * completed entry, a running one as the open entry from its queued start. The
 * record goes from the queue only once the back end has it. Syncs run one after
 * the other; queue writes meanwhile wait only for the sync's steps on the file.
 */
export function syncPendingSession(profileId: string): Promise<SyncResult> {
  return syncs.run(async (): Promise<SyncResult> => {
    // A failure of the store to read the record fails the call itself.
    if ((await onQueueFile(() => readStoredSession(profileId))) === null) return { status: "none" };
    try {
      return await sendQueued(profileId);
    } catch {
      return { status: "failed" };
    }
  });
}
