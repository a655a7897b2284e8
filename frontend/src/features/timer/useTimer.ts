import { useCallback, useEffect, useRef, useState } from "react";
import { useChangeFeed } from "../../backend";
import { useInterval, useMinuteTick, usePageVisible, useSerialQueue, useSharedInterval } from "../../hooks";
import { setTrayIcon, setTrayTooltip } from "../../platform";
import type { ActiveProject } from "../projects";
import {
  readPendingSession,
  syncPendingSession,
  writePendingSession,
  type PendingTimerSession,
  type SyncResult,
} from "../queue";
import { fetchRunningEntry, startEntry, stopEntry, type TimeEntryRow } from "../records";
import { formatElapsed } from "./formatElapsed";
import { timerRunningFlag } from "./timerRunningFlag";

export const TIMER_TICK_MS = 1_000;
export const PENDING_SYNC_INTERVAL_MS = 30_000;
export const RUNNING_REFRESH_INTERVAL_MS = 120_000;
const TOOLTIP_MINUTE_MS = 60_000;
/** How long an answer read ahead with the user id may serve the load. */
export const READ_AHEAD_KEPT_MS = 5_000;
const FALLBACK_PROJECT_NAME = "Projeto";
export const STOP_FAILURE_TEXT = "Não foi possível parar agora — verifique sua conexão e tente de novo.";

export type TimerMode = "idle" | "paused" | "running";

export interface TimerProject {
  id: string;
  name: string;
  stageId: string | null;
}

interface TimerState {
  loading: boolean;
  mode: TimerMode;
  project: TimerProject | null;
  startedAt: string | null;
  entryId: string | null;
  hasPendingSync: boolean;
  /** The queued session restored at load is being sent for the first time: no failure to show yet. */
  firstSyncUnderWay: boolean;
  /** The last read of the running entry failed: the timer cannot tell whether one is open. */
  runningEntryUnchecked: boolean;
  now: number;
  error: string | null;
}

// Fields that only say what to show: changing them does not make an answer stale.
const SHOWN_ONLY = new Set<keyof TimerState>(["now", "loading", "firstSyncUnderWay", "runningEntryUnchecked"]);

export interface Timer {
  loading: boolean;
  mode: TimerMode;
  project: TimerProject | null;
  hasPendingSync: boolean;
  /**
   * A session waits and its sending has failed (or cannot be tried offline),
   * so the pending note shows; a timer without the field shows it whenever a
   * session waits.
   */
  pendingSyncShown?: boolean;
  /** The back end could not say whether an entry of the profile is open. */
  runningEntryUnchecked?: boolean;
  error: string | null;
  /** When the timed session began; null while none runs. */
  startedAt: string | null;
  elapsedLabel: string;
  selectProject(project: ActiveProject): void;
  clearProject(): void;
  start(): Promise<void>;
  pause(): Promise<void>;
  finalize(): Promise<void>;
}

const isoNow = () => new Date().toISOString();
const isOnline = () => navigator.onLine;

const IDLE: Partial<TimerState> = { entryId: null, startedAt: null, mode: "idle", project: null };

function adoptedEntry(row: TimeEntryRow): Partial<TimerState> {
  return {
    runningEntryUnchecked: false,
    mode: "running",
    project: { id: row.project_id, name: row.project?.name ?? FALLBACK_PROJECT_NAME, stageId: row.stage_id },
    startedAt: row.started_at,
    entryId: row.id,
  };
}

function restoredSession(record: PendingTimerSession): Partial<TimerState> {
  return {
    mode: record.endedAt ? "paused" : "running",
    project: { id: record.projectId, name: record.projectName, stageId: record.stageId },
    startedAt: record.startedAt,
    entryId: null,
    hasPendingSync: true,
  };
}

/** What follows the answer of a sync, once it is applied. */
type AfterSync = "nothing" | "read-running-entry" | "refresh" | "sync-again";

/**
 * The timer of the signed-in profile. The user's operations (start, stop,
 * project choice) run one after another against the state they find when
 * their turn comes. Background work never holds them: a sync sends the queued
 * session on its own and its answer is applied between two operations, taking
 * account of what an operation changed meanwhile; a read of the running entry
 * that answers after the timer changed is dropped and read again.
 *
 * With the signed-in user's id the running entry is read at once, while the
 * profile is still on its way: a profile's id is its user's id, so the load
 * of that profile takes this answer instead of asking again.
 */
export function useTimer(profileId?: string | null, orgId?: string | null, userId?: string | null): Timer {
  const [state, setState] = useState<TimerState>(() => ({
    loading: true,
    mode: "idle",
    project: null,
    startedAt: null,
    entryId: null,
    hasPendingSync: false,
    firstSyncUnderWay: false,
    runningEntryUnchecked: false,
    now: Date.now(),
    error: null,
  }));
  const stateRef = useRef(state);
  const ids = useRef({ profileId, orgId });
  ids.current = { profileId, orgId };
  // Counts the changes of the timed session (the clock and the loading flag
  // aside): an answer asked for before a change may be stale. `pressed` counts
  // the changes the user's operations made.
  const revision = useRef(0);
  const pressed = useRef(0);
  const operations = useSerialQueue();

  const update = useCallback((patch: Partial<TimerState>) => {
    stateRef.current = { ...stateRef.current, ...patch };
    if ((Object.keys(patch) as (keyof TimerState)[]).some((field) => !SHOWN_ONLY.has(field))) revision.current++;
    setState(stateRef.current);
  }, []);
  const updateByUser = (patch: Partial<TimerState>) => {
    pressed.current++;
    update(patch);
  };

  const readAgain = useRef<{ idleWhenNone: boolean } | null>(null);
  /**
   * Adopts the profile's open entry; none ends a timed entry, and after a
   * completed sync (`idleWhenNone`) any session. Skipped while a record waits.
   * A failed read never counts as "none": the timer then says it could not check.
   */
  const refreshFromServer = async (idleWhenNone = false): Promise<void> => {
    const profile = ids.current.profileId;
    if (!profile || stateRef.current.hasPendingSync) return;
    const seen = revision.current;
    const pressedBefore = pressed.current;
    let row: TimeEntryRow | null;
    let unchecked = false;
    try {
      row = await fetchRunningEntry(profile);
    } catch {
      if (!idleWhenNone) {
        if (!operations.busy && revision.current === seen && ids.current.profileId === profile) update({ runningEntryUnchecked: true });
        return;
      }
      row = null;
      unchecked = true;
    }
    if (operations.busy || revision.current !== seen) {
      // A press meanwhile chose the timer's state: no more "idle when none" then.
      const idleAgain = idleWhenNone && pressed.current === pressedBefore;
      if (readAgain.current) readAgain.current.idleWhenNone ||= idleAgain;
      else {
        readAgain.current = { idleWhenNone: idleAgain };
        void operations.settled().then(() => {
          const next = readAgain.current;
          readAgain.current = null;
          return refreshRef.current(next?.idleWhenNone);
        });
      }
      return;
    }
    if (ids.current.profileId !== profile || stateRef.current.hasPendingSync) return;
    if (row) update(adoptedEntry(row));
    else if (idleWhenNone || stateRef.current.entryId) update({ ...IDLE, runningEntryUnchecked: unchecked });
    else if (stateRef.current.runningEntryUnchecked) update({ runningEntryUnchecked: false });
  };
  const refreshRef = useRef(refreshFromServer);
  refreshRef.current = refreshFromServer;

  const applySync = useCallback(
    async (result: SyncResult, pressedBefore: number, profile: string): Promise<AfterSync> => {
      // An operation of the user changed the timer while the record was being sent.
      const changedMeanwhile = pressed.current !== pressedBefore;
      if (result.status === "synced-running") {
        // A stop rewrote the session after it was sent: its end still waits.
        if (changedMeanwhile && (await readPendingSession(profile)) !== null) return "sync-again";
        update({
          mode: "running",
          project: { id: result.projectId, name: result.projectName, stageId: result.stageId },
          startedAt: result.startedAt,
          entryId: result.entryId,
          hasPendingSync: false,
          runningEntryUnchecked: false,
        });
      } else if (result.status === "synced-completed") {
        update({ hasPendingSync: false });
        return changedMeanwhile ? "refresh" : "read-running-entry";
      }
      return "nothing";
    },
    [update],
  );

  // renewed with the profile, so the online listener and the retry start over
  const trySync = useCallback(async () => {
    if (!profileId) return;
    const pressedBefore = pressed.current;
    for (;;) {
      const result = await syncPendingSession(profileId);
      if (ids.current.profileId !== profileId) return;
      const next = await operations.run(() => applySync(result, pressedBefore, profileId));
      if (next === "read-running-entry") return refreshRef.current(true);
      if (next === "refresh") return refreshRef.current();
      if (next !== "sync-again") return;
    }
  }, [profileId, operations, applySync]);

  // 1. clock: every second while the page can be seen; while it is hidden only at
  // each full minute, which is all the tray tooltip needs, and at once when shown
  const clockRuns = state.mode === "running" && Boolean(state.startedAt);
  const pageVisible = usePageVisible();
  const tick = () => update({ now: Date.now() });
  useInterval(tick, clockRuns && pageVisible ? TIMER_TICK_MS : null, state.startedAt);
  useMinuteTick(tick, clockRuns && !pageVisible);
  const shownBefore = useRef(pageVisible);
  useEffect(() => {
    if (pageVisible && !shownBefore.current && stateRef.current.mode === "running") update({ now: Date.now() });
    shownBefore.current = pageVisible;
  }, [pageVisible, update]);

  // 2. tray
  const projectName = state.project?.name ?? null;
  const tooltipMinute = Math.floor(state.now / TOOLTIP_MINUTE_MS);
  const pendingSyncShown = state.hasPendingSync && !state.firstSyncUnderWay;
  useEffect(() => {
    const { mode, startedAt, now } = stateRef.current;
    timerRunningFlag.current = mode === "running";
    if (mode === "running" && projectName !== null && startedAt) {
      setTrayIcon("timer-active");
      setTrayTooltip(`${projectName} — ${formatElapsed(now - Date.parse(startedAt))}`);
      return;
    }
    if (!isOnline()) setTrayIcon("offline");
    else setTrayIcon(pendingSyncShown ? "sync-error" : "normal");
    setTrayTooltip(null);
  }, [state.mode, projectName, state.startedAt, pendingSyncShown, tooltipMinute]);
  // with the panel gone (signed out), no timer runs here
  useEffect(
    () => () => {
      timerRunningFlag.current = false;
    },
    [],
  );

  // 3. load: a queued session is shown at once and sent in the background
  const readAhead = useRef<{ profileId: string; answer: Promise<TimeEntryRow | null>; answeredAt: number | null } | null>(null);
  useEffect(() => {
    if (!userId) return;
    const ahead = { profileId: userId, answer: fetchRunningEntry(userId), answeredAt: null as number | null };
    ahead.answer.then(
      () => (ahead.answeredAt = Date.now()),
      () => {
        // a failed read is sent again by the load
        if (readAhead.current === ahead) readAhead.current = null;
      },
    );
    readAhead.current = ahead;
    return () => {
      if (readAhead.current === ahead) readAhead.current = null;
    };
  }, [userId]);
  /** The answer read ahead for the profile, once, while it is fresh; otherwise a new read. */
  const runningEntryOf = useCallback((profile: string): Promise<TimeEntryRow | null> => {
    const ahead = readAhead.current;
    readAhead.current = null;
    const fresh = ahead && (ahead.answeredAt === null || Date.now() - ahead.answeredAt < READ_AHEAD_KEPT_MS);
    return ahead?.profileId === profile && fresh ? ahead.answer : fetchRunningEntry(profile);
  }, []);

  useEffect(() => {
    if (!profileId || !orgId) return;
    let active = true;
    update({ loading: true });
    void (async () => {
      const record = await readPendingSession(profileId);
      if (record) {
        const online = isOnline();
        await operations.run(async () => update({ ...restoredSession(record), firstSyncUnderWay: online }));
        if (active) update({ loading: false });
        if (!online) return;
        try {
          await trySync();
        } finally {
          update({ firstSyncUnderWay: false });
        }
        return;
      }
      const seen = revision.current;
      let row: TimeEntryRow | null;
      try {
        row = await runningEntryOf(profileId);
      } catch {
        if (!active) return;
        // the user's operations meanwhile know better than a read that failed
        if (!operations.busy && revision.current === seen) update({ runningEntryUnchecked: true });
        update({ loading: false });
        return;
      }
      if (!active) return;
      if (!operations.busy && revision.current === seen) update(row ? adoptedEntry(row) : { runningEntryUnchecked: false });
      update({ loading: false });
    })().catch(() => undefined);
    return () => {
      active = false;
    };
  }, [profileId, orgId, operations, trySync, update, runningEntryOf]);

  // 4. back online
  const { hasPendingSync, runningEntryUnchecked } = state;
  useEffect(() => {
    const onOnline = () => {
      if (hasPendingSync) trySync().catch(() => undefined);
      else if (runningEntryUnchecked) void refreshRef.current();
    };
    window.addEventListener("online", onOnline);
    return () => window.removeEventListener("online", onOnline);
  }, [hasPendingSync, runningEntryUnchecked, trySync]);

  // 5. sync retry, and a running entry that could not be read is read again
  useInterval(
    () => {
      if (isOnline()) trySync().catch(() => undefined);
    },
    hasPendingSync ? PENDING_SYNC_INTERVAL_MS : null,
    trySync,
  );
  useInterval(
    () => {
      if (isOnline()) void refreshRef.current();
    },
    runningEntryUnchecked && !hasPendingSync ? PENDING_SYNC_INTERVAL_MS : null,
    profileId,
  );

  // 6. change feed
  useChangeFeed(
    profileId ? `time_entries:${profileId}` : null,
    { event: "*", table: "time_entries", filter: `profile_id=eq.${profileId}` },
    () => void refreshRef.current(),
  );

  // 7. periodic refresh
  useSharedInterval(() => void refreshRef.current(), profileId ? RUNNING_REFRESH_INTERVAL_MS : null);

  const selectProject = (project: ActiveProject) =>
    operations.runWhenIdle(() => {
      if (stateRef.current.mode === "running") return;
      updateByUser({
        project: { id: project.id, name: project.name, stageId: project.stages[0]?.id ?? null },
        mode: "paused",
        error: null,
      });
    });

  const clearProject = () =>
    operations.runWhenIdle(() => {
      if (stateRef.current.mode !== "running") updateByUser({ project: null, mode: "idle" });
    });

  const start = () =>
    operations.run(async () => {
      const { project, hasPendingSync: pending, mode } = stateRef.current;
      const { profileId: currentProfile, orgId: currentOrg } = ids.current;
      // A second press while the first start ran finds the timer running already.
      if (!project || !currentProfile || !currentOrg || pending || mode === "running") return;
      updateByUser({ error: null });
      const startedAt = isoNow();
      try {
        const row = await startEntry({
          orgId: currentOrg,
          projectId: project.id,
          stageId: project.stageId,
          profileId: currentProfile,
          startedAt,
        });
        update({ mode: "running", startedAt: row.started_at, entryId: row.id, runningEntryUnchecked: false });
      } catch {
        // The insert may have reached the back end even though its answer did not
        // come back: the record is marked as this profile's, so the sync looks it up.
        await writePendingSession(
          {
            localId: crypto.randomUUID(),
            orgId: currentOrg,
            projectId: project.id,
            projectName: project.name,
            stageId: project.stageId,
            startedAt,
            endedAt: null,
          },
          currentProfile,
        );
        update({ mode: "running", startedAt, entryId: null, hasPendingSync: true });
      }
    });

  const stopTimer = (next: "paused" | "idle") =>
    operations.run(async () => {
      const current = stateRef.current;
      if (next === "paused" && !current.project) return;
      updateByUser({ error: null });
      const endedAt = isoNow();
      if (current.entryId) {
        try {
          await stopEntry(current.entryId, endedAt);
        } catch {
          update({ error: STOP_FAILURE_TEXT });
          return;
        }
        update({ entryId: null });
      } else if (current.hasPendingSync && current.mode === "running" && current.project && current.startedAt && ids.current.profileId) {
        await writePendingSession(
          {
            localId: crypto.randomUUID(),
            orgId: ids.current.orgId ?? "",
            projectId: current.project.id,
            projectName: current.project.name,
            stageId: current.project.stageId,
            startedAt: current.startedAt,
            endedAt,
          },
          ids.current.profileId,
        );
      }
      update(next === "idle" ? { startedAt: null, project: null, mode: "idle" } : { startedAt: null, mode: "paused" });
    });

  return {
    loading: state.loading,
    mode: state.mode,
    project: state.project,
    hasPendingSync: state.hasPendingSync,
    pendingSyncShown,
    runningEntryUnchecked: state.runningEntryUnchecked,
    error: state.error,
    startedAt: state.startedAt,
    elapsedLabel: state.startedAt ? formatElapsed(state.now - Date.parse(state.startedAt)) : "00:00:00",
    selectProject,
    clearProject,
    start,
    pause: () => stopTimer("paused"),
    finalize: () => stopTimer("idle"),
  };
}
