import { useCallback, useEffect, useRef, useState } from "react";
import { backendClient } from "../../backend";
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
import { setTrayIcon, setTrayTooltip } from "./tray";

export const TIMER_TICK_MS = 1_000;
export const PENDING_SYNC_INTERVAL_MS = 30_000;
export const RUNNING_REFRESH_INTERVAL_MS = 120_000;
const TOOLTIP_MINUTE_MS = 60_000;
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
  now: number;
  error: string | null;
}

export interface Timer {
  loading: boolean;
  mode: TimerMode;
  project: TimerProject | null;
  hasPendingSync: boolean;
  error: string | null;
  elapsedLabel: string;
  selectProject(project: ActiveProject): void;
  clearProject(): void;
  start(): Promise<void>;
  pause(): Promise<void>;
  finalize(): Promise<void>;
}

/** Whether the timer runs, for the parts that must leave its tray icon alone. */
export const timerRunningFlag = { current: false };

// A channel's removal ends after its owner has gone; a channel of the same name
// opened before that would be the old one. Each opening waits for the last removal.
let feedRemoval: Promise<unknown> = Promise.resolve();

const isoNow = () => new Date().toISOString();
const isOnline = () => navigator.onLine;

function adoptedEntry(row: TimeEntryRow): Partial<TimerState> {
  return {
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

/**
 * The timer of the signed-in profile. Operations that change the timed session
 * (start, stop, sync, project choice) run one after another against the state
 * they find when their turn comes; a refresh from the back end is dropped when
 * such an operation ran while it waited for its answer.
 */
export function useTimer(profileId?: string | null, orgId?: string | null): Timer {
  const [state, setState] = useState<TimerState>(() => ({
    loading: true,
    mode: "idle",
    project: null,
    startedAt: null,
    entryId: null,
    hasPendingSync: false,
    now: Date.now(),
    error: null,
  }));
  const stateRef = useRef(state);
  const ids = useRef({ profileId, orgId });
  ids.current = { profileId, orgId };

  const update = useCallback((patch: Partial<TimerState>) => {
    stateRef.current = { ...stateRef.current, ...patch };
    setState(stateRef.current);
  }, []);

  // One operation at a time; `generation` changes whenever one begins or ends.
  const chain = useRef<Promise<unknown>>(Promise.resolve());
  const pendingOperations = useRef(0);
  const generation = useRef(0);
  const exclusive = useCallback(<T,>(operation: () => Promise<T>): Promise<T> => {
    pendingOperations.current++;
    const run = async () => {
      generation.current++;
      try {
        return await operation();
      } finally {
        pendingOperations.current--;
        generation.current++;
      }
    };
    const result = chain.current.then(run, run);
    chain.current = result.catch(() => undefined);
    return result;
  }, []);
  /** Runs a synchronous change now when nothing waits, otherwise after what waits. */
  const whenIdle = useCallback(
    (change: () => void) => {
      if (pendingOperations.current === 0) change();
      else void exclusive(async () => change());
    },
    [exclusive],
  );

  const syncAndApply = useCallback(async (currentProfile: string | null | undefined): Promise<SyncResult["status"]> => {
    if (!currentProfile) return "none";
    const result = await syncPendingSession(currentProfile);
    if (result.status === "synced-running") {
      update({
        mode: "running",
        project: { id: result.projectId, name: result.projectName, stageId: result.stageId },
        startedAt: result.startedAt,
        entryId: result.entryId,
        hasPendingSync: false,
      });
    } else if (result.status === "synced-completed") {
      update({ hasPendingSync: false });
      const row = await fetchRunningEntry(currentProfile).catch(() => null);
      update(row ? adoptedEntry(row) : { mode: "idle", project: null, startedAt: null });
    }
    return result.status;
  }, [update]);

  // renewed with the profile, so the online listener and the retry start over
  const trySync = useCallback(
    () => exclusive(() => syncAndApply(profileId)).then(() => undefined),
    [exclusive, syncAndApply, profileId],
  );

  const refreshFromServer = async () => {
    const currentProfile = ids.current.profileId;
    if (!currentProfile || stateRef.current.hasPendingSync) return;
    const seenGeneration = generation.current;
    let row: TimeEntryRow | null;
    try {
      row = await fetchRunningEntry(currentProfile);
    } catch {
      return;
    }
    if (pendingOperations.current > 0 || generation.current !== seenGeneration) {
      // An operation changed the timer meanwhile, so this answer may be stale: read again after it.
      if (!retryingRefresh.current) {
        retryingRefresh.current = true;
        void chain.current.then(() => {
          retryingRefresh.current = false;
          return refreshRef.current();
        });
      }
      return;
    }
    if (ids.current.profileId !== currentProfile || stateRef.current.hasPendingSync) return;
    if (row) update(adoptedEntry(row));
    else if (stateRef.current.entryId) update({ entryId: null, startedAt: null, mode: "idle", project: null });
  };
  const retryingRefresh = useRef(false);
  const refreshRef = useRef(refreshFromServer);
  refreshRef.current = refreshFromServer;

  // 1. clock
  useEffect(() => {
    if (state.mode !== "running" || !state.startedAt) return;
    const id = setInterval(() => update({ now: Date.now() }), TIMER_TICK_MS);
    return () => clearInterval(id);
  }, [state.mode, state.startedAt, update]);

  // 2. tray
  const projectName = state.project?.name ?? null;
  const tooltipMinute = Math.floor(state.now / TOOLTIP_MINUTE_MS);
  useEffect(() => {
    const { mode, startedAt, now, hasPendingSync } = stateRef.current;
    timerRunningFlag.current = mode === "running";
    if (mode === "running" && projectName !== null && startedAt) {
      setTrayIcon("timer-active");
      setTrayTooltip(`${projectName} — ${formatElapsed(now - Date.parse(startedAt))}`);
      return;
    }
    if (!isOnline()) setTrayIcon("offline");
    else setTrayIcon(hasPendingSync ? "sync-error" : "normal");
    setTrayTooltip(null);
  }, [state.mode, projectName, state.startedAt, state.hasPendingSync, tooltipMinute]);

  // 3. load
  useEffect(() => {
    if (!profileId || !orgId) return;
    let active = true;
    update({ loading: true });
    void (async () => {
      const record = await readPendingSession();
      if (record) {
        await exclusive(async () => {
          const status = isOnline() ? await syncAndApply(profileId).catch(() => "failed" as const) : "failed";
          if (status === "failed") update(restoredSession(record));
        });
        if (active) update({ loading: false });
        return;
      }
      const seenGeneration = generation.current;
      const row = await fetchRunningEntry(profileId).catch(() => null);
      if (!active) return;
      if (row && pendingOperations.current === 0 && generation.current === seenGeneration) update(adoptedEntry(row));
      update({ loading: false });
    })().catch(() => undefined);
    return () => {
      active = false;
    };
  }, [profileId, orgId, exclusive, syncAndApply, update]);

  // 4. back online
  const { hasPendingSync } = state;
  useEffect(() => {
    const onOnline = () => {
      if (hasPendingSync) trySync().catch(() => undefined);
    };
    window.addEventListener("online", onOnline);
    return () => window.removeEventListener("online", onOnline);
  }, [hasPendingSync, trySync]);

  // 5. sync retry
  useEffect(() => {
    if (!hasPendingSync) return;
    const id = setInterval(() => {
      if (isOnline()) trySync().catch(() => undefined);
    }, PENDING_SYNC_INTERVAL_MS);
    return () => clearInterval(id);
  }, [hasPendingSync, trySync]);

  // 6. change feed
  useEffect(() => {
    if (!profileId) return;
    let active = true;
    let channel: ReturnType<typeof backendClient.channel> | null = null;
    void feedRemoval.then(() => {
      if (!active) return;
      channel = backendClient
        .channel(`time_entries:${profileId}`)
        .on(
          "postgres_changes",
          { event: "*", schema: "public", table: "time_entries", filter: `profile_id=eq.${profileId}` },
          () => void refreshRef.current(),
        )
        .subscribe();
    });
    return () => {
      active = false;
      if (channel) feedRemoval = backendClient.removeChannel(channel).catch(() => undefined);
    };
  }, [profileId]);

  // 7. periodic refresh
  useEffect(() => {
    if (!profileId) return;
    const id = setInterval(() => void refreshRef.current(), RUNNING_REFRESH_INTERVAL_MS);
    return () => clearInterval(id);
  }, [profileId]);

  const selectProject = (project: ActiveProject) =>
    whenIdle(() => {
      if (stateRef.current.mode === "running") return;
      update({
        project: { id: project.id, name: project.name, stageId: project.stages[0]?.id ?? null },
        mode: "paused",
        error: null,
      });
    });

  const clearProject = () =>
    whenIdle(() => {
      if (stateRef.current.mode !== "running") update({ project: null, mode: "idle" });
    });

  const start = () =>
    exclusive(async () => {
      const { project, hasPendingSync: pending, mode } = stateRef.current;
      const { profileId: currentProfile, orgId: currentOrg } = ids.current;
      // A second press while the first start ran finds the timer running already.
      if (!project || !currentProfile || !currentOrg || pending || mode === "running") return;
      update({ error: null });
      const startedAt = isoNow();
      try {
        const row = await startEntry({
          orgId: currentOrg,
          projectId: project.id,
          stageId: project.stageId,
          profileId: currentProfile,
          startedAt,
        });
        update({ mode: "running", startedAt: row.started_at, entryId: row.id });
      } catch {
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
          // The insert may have reached the back end even though its answer did not come back.
          { sentForProfile: currentProfile },
        );
        update({ mode: "running", startedAt, entryId: null, hasPendingSync: true });
      }
    });

  const stopTimer = (next: "paused" | "idle") =>
    exclusive(async () => {
      const current = stateRef.current;
      if (next === "paused" && !current.project) return;
      update({ error: null });
      const endedAt = isoNow();
      if (current.entryId) {
        try {
          await stopEntry(current.entryId, endedAt);
        } catch {
          update({ error: STOP_FAILURE_TEXT });
          return;
        }
        update({ entryId: null });
      } else if (current.hasPendingSync && current.mode === "running" && current.project && current.startedAt) {
        await writePendingSession({
          localId: crypto.randomUUID(),
          orgId: ids.current.orgId ?? "",
          projectId: current.project.id,
          projectName: current.project.name,
          stageId: current.project.stageId,
          startedAt: current.startedAt,
          endedAt,
        });
      }
      update(next === "idle" ? { startedAt: null, project: null, mode: "idle" } : { startedAt: null, mode: "paused" });
    });

  return {
    loading: state.loading,
    mode: state.mode,
    project: state.project,
    hasPendingSync: state.hasPendingSync,
    error: state.error,
    elapsedLabel: state.startedAt ? formatElapsed(state.now - Date.parse(state.startedAt)) : "00:00:00",
    selectProject,
    clearProject,
    start,
    pause: () => stopTimer("paused"),
    finalize: () => stopTimer("idle"),
  };
}
