import { readPendingSession } from "../queue";
import { fetchOwnEntriesInSpan } from "../records";

/** A stretch of time in milliseconds since the epoch, its end not included. */
export interface TimeSpan {
  start: number;
  end: number;
}

/** The least free stretch worth an entry of its own: the panel counts time in seconds. */
export const LEAST_FREE_PART_MS = 1_000;

/** The parts of the span that none of the covered spans touch, in order. */
export function uncoveredParts(span: TimeSpan, covered: readonly TimeSpan[]): TimeSpan[] {
  const parts: TimeSpan[] = [];
  let from = span.start;
  for (const taken of [...covered].sort((a, b) => a.start - b.start)) {
    if (taken.end <= from) continue;
    if (taken.start >= span.end) break;
    if (taken.start > from) parts.push({ start: from, end: taken.start });
    from = Math.max(from, taken.end);
    if (from >= span.end) return parts;
  }
  if (from < span.end) parts.push({ start: from, end: span.end });
  return parts;
}

export const totalLength = (parts: readonly TimeSpan[]) => parts.reduce((sum, part) => sum + part.end - part.start, 0);

/** A time as UTC ISO 8601 text with milliseconds and "Z". */
export const isoText = (time: number) => new Date(time).toISOString();
const timeOf = (text: string | null) => (text === null ? Number.POSITIVE_INFINITY : Date.parse(text));

/**
 * The parts of the span that the profile has not booked: every entry of its
 * own on the back end, of any project, open ones up to now and beyond, and the
 * timer's session that waits in the queue, are taken out; stretches shorter
 * than a second are left out. Fails when the back end cannot be read: without
 * the entries nobody can tell what is free.
 */
export async function freeTimeIn(profileId: string, span: TimeSpan): Promise<TimeSpan[]> {
  const entries = await fetchOwnEntriesInSpan(profileId, isoText(span.start), isoText(span.end));
  // a queue that cannot be read holds nothing this page could have queued
  const queued = await readPendingSession(profileId).catch(() => null);
  const covered = entries.map((entry) => ({ start: timeOf(entry.started_at), end: timeOf(entry.ended_at) }));
  if (queued) covered.push({ start: timeOf(queued.startedAt), end: timeOf(queued.endedAt) });
  return uncoveredParts(span, covered).filter((part) => part.end - part.start >= LEAST_FREE_PART_MS);
}
