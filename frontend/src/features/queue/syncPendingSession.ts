import { findEntriesByStart, insertCompletedEntry, startEntry, stopEntry } from "../records";
import { exclusive, readStoredSession, rememberSent, writeStoredSession, type StoredPendingSession } from "./pendingSession";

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

interface AcceptedEntry {
  id: string;
  started_at: string;
  ended_at: string | null;
}

async function entryAlreadyTaken(record: StoredPendingSession): Promise<AcceptedEntry | null> {
  if (!record.sentForProfile) return null;
  const found = await findEntriesByStart(record.sentForProfile, record.projectId, record.startedAt);
  return found[0] ?? null;
}

async function send(record: StoredPendingSession, profileId: string): Promise<AcceptedEntry> {
  await writeStoredSession({ ...record, sentForProfile: profileId });
  const entry = {
    orgId: record.orgId,
    projectId: record.projectId,
    stageId: record.stageId,
    profileId,
    startedAt: record.startedAt,
  };
  if (record.endedAt !== null) {
    await insertCompletedEntry({ ...entry, endedAt: record.endedAt });
    return { id: "", started_at: record.startedAt, ended_at: record.endedAt };
  }
  const row = await startEntry(entry);
  return { id: row.id, started_at: row.started_at, ended_at: row.ended_at };
}

/**
 * Sends the queued session for the signed-in profile: a finished one as a
 * completed entry, a running one as the open entry from its queued start. The
 * record goes from the queue only once the back end has it; overlapping calls
 * run one after the other, and a record that may already have reached the back
 * end is looked up there before it is sent again.
 */
export function syncPendingSession(profileId: string): Promise<SyncResult> {
  return exclusive(async (): Promise<SyncResult> => {
    const record = await readStoredSession();
    if (record === null) return { status: "none" };
    try {
      let accepted = await entryAlreadyTaken(record);
      if (accepted === null) {
        accepted = await send(record, profileId);
      } else if (record.endedAt !== null && accepted.ended_at === null) {
        await stopEntry(accepted.id, record.endedAt);
        accepted = { ...accepted, ended_at: record.endedAt };
      }
      if (record.endedAt === null) rememberSent(record, record.sentForProfile ?? profileId);
      await writeStoredSession(null);
      if (record.endedAt !== null || accepted.ended_at !== null) return { status: "synced-completed" };
      return {
        status: "synced-running",
        startedAt: accepted.started_at,
        entryId: accepted.id,
        projectId: record.projectId,
        projectName: record.projectName,
        stageId: record.stageId,
      };
    } catch {
      return { status: "failed" };
    }
  });
}
