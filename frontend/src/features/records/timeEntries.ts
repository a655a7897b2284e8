import { backendClient } from "../../backend";

/** Every column of an entry, with its project and stage embedded. */
export const ENTRY_SELECT = "*, project:projects(id, name), stage:project_stages(id, name)";

/** The columns of `time_entries` the panel reads or writes. */
export interface TimeEntryColumns {
  id: string;
  org_id: string;
  project_id: string;
  stage_id: string | null;
  profile_id: string;
  started_at: string;
  ended_at: string | null;
  is_manual: boolean;
}

/** A row of `time_entries` read with `ENTRY_SELECT`. */
export interface TimeEntryRow extends TimeEntryColumns {
  project: { id: string; name: string | null } | null;
  stage: { id: string; name: string | null } | null;
  [column: string]: unknown;
}

export interface NewEntry {
  orgId: string;
  projectId: string;
  stageId: string | null;
  profileId: string;
  startedAt: string;
}

export interface CompletedEntry extends NewEntry {
  endedAt: string;
}

/**
 * How long a request may take before it is given up, so that a back end that
 * takes the connection and never answers fails like one that cannot be
 * reached. A read includes the client's retries (after 1, 2 and 4 seconds),
 * so a refused read still gets all of them; a write is sent once.
 */
export const READ_DEADLINE_MS = 7_500;
export const WRITE_DEADLINE_MS = 4_000;

export interface RequestOptions {
  /** Gives the request up when it aborts, in place of the default deadline. */
  signal?: AbortSignal;
  /** False sends a read once, without the client's retries. */
  retry?: boolean;
}

interface Query<Q> {
  abortSignal(signal: AbortSignal): Q;
}

/** The query with its deadline: the caller's signal, or the default one. */
function withDeadline<Q extends Query<Q>>(query: Q, options: RequestOptions, defaultMs: number): Q {
  return query.abortSignal(options.signal ?? AbortSignal.timeout(defaultMs));
}

const readQuery = <Q extends Query<Q> & { retry(enabled: boolean): Q }>(query: Q, options: RequestOptions): Q =>
  withDeadline(options.retry === false ? query.retry(false) : query, options, READ_DEADLINE_MS);

/** The profile's open entry, null when there is none; two or more open entries are an error ("PGRST116"). */
export async function fetchRunningEntry(profileId: string, options: RequestOptions = {}): Promise<TimeEntryRow | null> {
  const query = backendClient.from("time_entries").select(ENTRY_SELECT).eq("profile_id", profileId).is("ended_at", null);
  const { data, error } = await readQuery(query, options).maybeSingle();
  if (error) throw error;
  return (data as TimeEntryRow | null) ?? null;
}

/** Opens a running entry; the back end's stored row comes back. */
export async function startEntry(entry: NewEntry, options: RequestOptions = {}): Promise<TimeEntryRow> {
  const query = backendClient
    .from("time_entries")
    .insert({
      org_id: entry.orgId,
      project_id: entry.projectId,
      stage_id: entry.stageId,
      profile_id: entry.profileId,
      started_at: entry.startedAt,
      is_manual: false,
    })
    .select(ENTRY_SELECT);
  const { data, error } = await withDeadline(query, options, WRITE_DEADLINE_MS).single();
  if (error) throw error;
  return data as TimeEntryRow;
}

/** Ends an open entry at the given time; one that has ended already keeps its end, and that is no error. */
export async function stopEntry(entryId: string, endedAt: string, options: RequestOptions = {}): Promise<void> {
  const query = backendClient.from("time_entries").update({ ended_at: endedAt }).eq("id", entryId);
  const { error } = await withDeadline(query, options, WRITE_DEADLINE_MS);
  if (error) throw error;
}

/** Books a finished session in one insert. */
export async function insertCompletedEntry(entry: CompletedEntry, options: RequestOptions = {}): Promise<void> {
  const query = backendClient.from("time_entries").insert({
    org_id: entry.orgId,
    project_id: entry.projectId,
    stage_id: entry.stageId,
    profile_id: entry.profileId,
    started_at: entry.startedAt,
    ended_at: entry.endedAt,
    is_manual: false,
  });
  const { error } = await withDeadline(query, options, WRITE_DEADLINE_MS);
  if (error) throw error;
}

/**
 * The entries of a profile on a project that began at the given time: how a
 * sync recognises a session the back end already took.
 */
export async function findEntriesByStart(
  profileId: string,
  projectId: string,
  startedAt: string,
  options: RequestOptions = {},
): Promise<Pick<TimeEntryRow, "id" | "started_at" | "ended_at">[]> {
  const query = backendClient
    .from("time_entries")
    .select("id, started_at, ended_at")
    .eq("profile_id", profileId)
    .eq("project_id", projectId)
    .eq("started_at", startedAt);
  const { data, error } = await readQuery(query, options);
  if (error) throw error;
  return (data ?? []) as Pick<TimeEntryRow, "id" | "started_at" | "ended_at">[];
}
