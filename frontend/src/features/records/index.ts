export { fetchProfile, PROFILE_RETRY_MS, useProfile, type ProfileRow } from "./profile";
export {
  ENTRY_SELECT,
  READ_DEADLINE_MS,
  WRITE_DEADLINE_MS,
  fetchRunningEntry,
  findEntriesByStart,
  insertCompletedEntry,
  startEntry,
  stopEntry,
  type CompletedEntry,
  type NewEntry,
  type RequestOptions,
  type TimeEntryColumns,
  type TimeEntryRow,
} from "./timeEntries";
export { fetchOwnEntriesInSpan, type EntryTimes } from "./ownEntriesInSpan";
