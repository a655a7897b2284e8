/** Projects and timer states shared by the tests of the hooks that drive the timer. */
import type { ActiveProject } from "../../projects";
import type { FakeTimerState } from "./timerFake";

export const casaNova: ActiveProject = {
  id: "p1",
  name: "Casa Nova",
  archived_at: null,
  client: null,
  stages: [{ id: "s1", name: "Anteprojeto", status: "in_progress" }],
};

export const valeVerde: ActiveProject = {
  id: "p2",
  name: "Vale Verde",
  archived_at: null,
  client: null,
  stages: [
    { id: "s2", name: "Projeto legal", status: "pending" },
    { id: "s3", name: "Executivo", status: "pending" },
  ],
};

const timerProject = (project: ActiveProject) => ({ id: project.id, name: project.name, stageId: project.stages[0]!.id });

/** Running since 07:57:57, 1 h 2 min 3 s before 09:00 on the tests' clock. */
export const runningOn = (project: ActiveProject): Partial<FakeTimerState> => ({
  mode: "running",
  project: timerProject(project),
  startedAt: "2026-03-02T07:57:57.000Z",
});

export const pausedOn = (project: ActiveProject): Partial<FakeTimerState> => ({ mode: "paused", project: timerProject(project) });
