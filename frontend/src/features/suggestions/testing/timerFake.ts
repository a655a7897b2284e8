/**
 * A small stand-in of the timer object for the tests of the hooks that drive
 * it: real React state, operations that keep the timer's own guards (no start
 * while running, without a project or while a session waits in the queue), and
 * scripted outcomes for stops and starts.
 */
import { useRef, useState } from "react";
import type { ActiveProject } from "../../projects";
import { formatElapsed, STOP_FAILURE_TEXT, type Timer, type TimerMode, type TimerProject } from "../../timer";

export interface FakeTimerState {
  mode: TimerMode;
  project: TimerProject | null;
  startedAt: string | null;
  hasPendingSync: boolean;
  error: string | null;
}

/**
 * What the next stops do: "stopped" ends the entry, "refused" is a stop the
 * back end did not take (the timer keeps running with its failure text),
 * "queue-fails" makes the operation itself fail.
 */
export type StopOutcome = "stopped" | "refused" | "queue-fails";

export interface TimerScript {
  stop: StopOutcome;
  /** The next starts fail because the queue cannot be written. */
  startFails: boolean;
  /** While set, every operation waits for it before it acts. */
  hold: Promise<void> | null;
  /** The operations called, in order: "start", "pause", "finalize", "select ID". */
  calls: string[];
}

export function timerFake(initial: Partial<FakeTimerState> = {}) {
  const script: TimerScript = { stop: "stopped", startFails: false, hold: null, calls: [] };

  function useTimerFake(): Timer {
    const [state, setState] = useState<FakeTimerState>(() => ({
      mode: "idle",
      project: null,
      startedAt: null,
      hasPendingSync: false,
      error: null,
      ...initial,
    }));
    const stateRef = useRef(state);
    const update = (patch: Partial<FakeTimerState>) => {
      stateRef.current = { ...stateRef.current, ...patch };
      setState(stateRef.current);
    };
    const stop = async (name: string, next: Partial<FakeTimerState>) => {
      script.calls.push(name);
      await script.hold;
      if (script.stop === "queue-fails") throw new Error("queue.dat could not be written");
      if (script.stop === "refused" && stateRef.current.mode === "running") update({ error: STOP_FAILURE_TEXT });
      else update({ ...next, startedAt: null, error: null });
    };
    return {
      loading: false,
      mode: state.mode,
      project: state.project,
      hasPendingSync: state.hasPendingSync,
      error: state.error,
      startedAt: state.startedAt,
      elapsedLabel: state.startedAt ? formatElapsed(Date.now() - Date.parse(state.startedAt)) : "00:00:00",
      selectProject(project: ActiveProject) {
        script.calls.push(`select ${project.id}`);
        if (stateRef.current.mode === "running") return;
        update({ project: { id: project.id, name: project.name, stageId: project.stages[0]?.id ?? null }, mode: "paused", error: null });
      },
      clearProject() {
        if (stateRef.current.mode !== "running") update({ project: null, mode: "idle" });
      },
      async start() {
        script.calls.push("start");
        await script.hold;
        const { project, mode, hasPendingSync } = stateRef.current;
        if (!project || mode === "running" || hasPendingSync) return;
        if (script.startFails) throw new Error("queue.dat could not be written");
        update({ mode: "running", startedAt: new Date().toISOString(), error: null });
      },
      pause: () => stop("pause", { mode: "paused" }),
      finalize: () => stop("finalize", { mode: "idle", project: null }),
    };
  }

  return { script, useTimerFake };
}
