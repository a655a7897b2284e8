import { vi } from "vitest";
import type { ActiveProject } from "../../projects";
import type { Timer } from "../useTimer";

/** An active project with one stage, and a client when a name is given. */
export function activeProject(name: string, client: string | null = null): ActiveProject {
  return {
    id: name,
    name,
    archived_at: null,
    client: client === null ? null : { id: `${client}-c`, name: client },
    stages: [{ id: `${name}-s`, name: "Estudo", status: "pending" }],
  };
}

/** A timer object in the given state, its operations recorded. */
export function fakeTimer(overrides: Partial<Timer> = {}): Timer {
  return {
    loading: false,
    mode: "idle",
    project: null,
    hasPendingSync: false,
    error: null,
    startedAt: null,
    elapsedLabel: "00:00:00",
    selectProject: vi.fn(),
    clearProject: vi.fn(),
    start: vi.fn(async () => undefined),
    pause: vi.fn(async () => undefined),
    finalize: vi.fn(async () => undefined),
    ...overrides,
  };
}
