/**
 * What the user did beside what the back end booked: the counts of one or
 * more fault sequences.
 */
import type { EntryRecord } from "../localBackend";

/** A session the user worked: from the press that started it to the press that ended it. */
export interface WorkedSession {
  profileId: string;
  startMs: number;
  endMs: number;
}

export interface FaultCounts {
  lost: number;
  bookedTwice: number;
  bookedToAnotherUser: number;
  overlapping: number;
  leftOpen: number;
  unansweredPresses: number;
}

export const NO_FAULTS: FaultCounts = {
  lost: 0,
  bookedTwice: 0,
  bookedToAnotherUser: 0,
  overlapping: 0,
  leftOpen: 0,
  unansweredPresses: 0,
};

export function addCounts(a: FaultCounts, b: FaultCounts): FaultCounts {
  const sum = { ...a };
  for (const key of Object.keys(sum) as (keyof FaultCounts)[]) sum[key] += b[key];
  return sum;
}

// A stamp is taken when the press's turn comes, a little after the press.
const SLACK_MS = 2_000;
const SAME_START_MS = 1_000;

const startOf = (entry: EntryRecord) => Date.parse(entry.started_at);
const endOf = (entry: EntryRecord) => (entry.ended_at === null ? Infinity : Date.parse(entry.ended_at));

/** Whether the entry could be the booking of the session: it starts while the session ran. */
function books(entry: EntryRecord, session: WorkedSession): boolean {
  const start = startOf(entry);
  return start >= session.startMs - SLACK_MS && start <= session.endMs + SLACK_MS;
}

/** The counts of one sequence, once every session has ended and every record was sent. */
export function tally(sessions: WorkedSession[], entries: EntryRecord[], unansweredPresses: number): FaultCounts {
  const counts = { ...NO_FAULTS, unansweredPresses };
  // Each entry is the booking of the session of its profile that started nearest to it.
  const bookings = new Map<WorkedSession, EntryRecord[]>(sessions.map((session) => [session, []]));
  for (const entry of entries) {
    const candidates = sessions.filter((session) => session.profileId === entry.profile_id && books(entry, session));
    const distance = (session: WorkedSession) => Math.abs(startOf(entry) - session.startMs);
    const nearest = candidates.sort((a, b) => distance(a) - distance(b))[0];
    if (nearest) bookings.get(nearest)!.push(entry);
    else if (sessions.some((session) => session.profileId !== entry.profile_id && books(entry, session))) {
      counts.bookedToAnotherUser++;
    }
  }
  for (const booked of bookings.values()) {
    if (booked.length === 0) counts.lost++;
    // A session split in two at a failed stop is booked once; the same start sent twice is not.
    const starts = booked.map(startOf).sort((a, b) => a - b);
    counts.bookedTwice += starts.filter((start, i) => i > 0 && start - starts[i - 1]! < SAME_START_MS).length;
  }
  const profiles = new Set(entries.map((entry) => entry.profile_id));
  for (const profile of profiles) {
    const own = entries.filter((entry) => entry.profile_id === profile).sort((a, b) => startOf(a) - startOf(b));
    for (let i = 1; i < own.length; i++) {
      if (startOf(own[i]!) < Math.max(...own.slice(0, i).map(endOf))) counts.overlapping++;
    }
  }
  counts.leftOpen = entries.filter((entry) => entry.ended_at === null).length;
  return counts;
}
