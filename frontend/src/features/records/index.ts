export { fetchProfile, PROFILE_RETRY_MS, useProfile, type ProfileRow } from "./profile";
export {
  ENTRY_SELECT,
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
