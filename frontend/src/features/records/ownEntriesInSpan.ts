import { backendClient } from "../../backend";
import { READ_DEADLINE_MS, type TimeEntryRow } from "./timeEntries";

export type EntryTimes = Pick<TimeEntryRow, "started_at" | "ended_at">;

/**
 * The profile's own entries that share time with the span from `from` to
 * `to` (UTC ISO texts the panel made), of every project; an open entry counts
 * from its start on. Given up after the deadline of every read.
 */
export async function fetchOwnEntriesInSpan(profileId: string, from: string, to: string): Promise<EntryTimes[]> {
  const { data, error } = await backendClient
    .from("time_entries")
    .select("started_at, ended_at")
    .eq("profile_id", profileId)
    .lt("started_at", to)
    .or(`ended_at.is.null,ended_at.gt.${from}`)
    .abortSignal(AbortSignal.timeout(READ_DEADLINE_MS));
  if (error) throw error;
  return (data ?? []) as EntryTimes[];
}
