/**
 * The main panel's hooks as its tests script them: importing this module, and
 * the panel after it, puts doubles in place of the features' hooks. Each double
 * notes its call and answers what the test set; `setHooks` changes the answers
 * and renders the panel again. The panel's own parts (cards, timer card,
 * relative times, the bridge) stay real.
 */
import { act } from "@testing-library/react";
import { useSyncExternalStore } from "react";
import { vi } from "vitest";
import type { DemoHint } from "../../features/demo";
import type { IdleAutoPause } from "../../features/idle";
import type { NotificationRow } from "../../features/notifications";
import type { ProfileRow } from "../../features/records";
import type { DocumentSuggestions } from "../../features/suggestions";
import type { Timer } from "../../features/timer";
import { fakeTimer } from "../../features/timer/testing/fixtures";
import type { Updater } from "../../features/updates";

export interface PanelHookAnswers {
  notifications: NotificationRow[];
  profile: ProfileRow | null;
  timer: Timer;
  suggestions: DocumentSuggestions;
  idle: IdleAutoPause;
  updater: Updater;
  demo: DemoHint;
}

export interface HookCall {
  hook: string;
  args: unknown[];
}

function freshAnswers(): PanelHookAnswers {
  return {
    notifications: [],
    profile: null,
    timer: fakeTimer(),
    suggestions: {
      suggestion: null,
      acceptStart: vi.fn(async () => undefined),
      acceptRetro: vi.fn(async () => undefined),
      snooze: vi.fn(),
      dismiss: vi.fn(),
    },
    idle: { autoPaused: null, resume: vi.fn(async () => undefined), dismiss: vi.fn() },
    updater: { update: null, installing: false, error: null, install: vi.fn() },
    demo: { visible: false, dismiss: vi.fn() },
  };
}

const store = {
  answers: freshAnswers(),
  calls: [] as HookCall[],
  version: 0,
  listeners: new Set<() => void>(),
};

/** The answers of the hooks now, and every call of them so far. */
export const hooks = {
  get answers(): PanelHookAnswers {
    return store.answers;
  },
  get calls(): HookCall[] {
    return store.calls;
  },
  /** The arguments of each call of one hook, in order. */
  argsOf(hook: string): unknown[][] {
    return store.calls.filter((call) => call.hook === hook).map((call) => call.args);
  },
};

/** Back to a signed-in user whose profile has not loaded and for whom nothing happened. */
export function resetHooks(): void {
  store.answers = freshAnswers();
  store.calls = [];
}

/** Changes what the hooks answer, and renders what uses them again. */
export function setHooks(change: Partial<PanelHookAnswers>): void {
  act(() => {
    store.answers = { ...store.answers, ...change };
    store.version++;
    for (const listener of store.listeners) listener();
  });
}

function useDouble<K extends keyof PanelHookAnswers>(hook: string, key: K, args: unknown[]): PanelHookAnswers[K] {
  useSyncExternalStore(
    (listener) => {
      store.listeners.add(listener);
      return () => store.listeners.delete(listener);
    },
    () => store.version,
  );
  store.calls.push({ hook, args });
  return store.answers[key];
}

export const doubles = {
  useNotifications: (...args: unknown[]) => useDouble("useNotifications", "notifications", args),
  useProfile: (...args: unknown[]) => useDouble("useProfile", "profile", args),
  useTimer: (...args: unknown[]) => useDouble("useTimer", "timer", args),
  useDocumentSuggestions: (...args: unknown[]) => useDouble("useDocumentSuggestions", "suggestions", args),
  useIdleAutoPause: (...args: unknown[]) => useDouble("useIdleAutoPause", "idle", args),
  useUpdater: (...args: unknown[]) => useDouble("useUpdater", "updater", args),
  useDemoHint: (...args: unknown[]) => useDouble("useDemoHint", "demo", args),
};

// Whole modules rather than the originals with a few names replaced: the
// browser's test runner cannot load an original from a module of test support.
vi.mock("../../features/notifications", () => ({ useNotifications: doubles.useNotifications }));
vi.mock("../../features/records", () => ({ useProfile: doubles.useProfile }));
vi.mock("../../features/timer", async () => ({
  TimerCard: (await import("../../features/timer/TimerCard")).TimerCard,
  useTimer: doubles.useTimer,
  setTrayIcon: vi.fn(),
  timerRunningFlag: { current: false },
}));
vi.mock("../../features/suggestions", async () => ({
  SuggestionCard: (await import("../../features/suggestions/SuggestionCard")).SuggestionCard,
  useDocumentSuggestions: doubles.useDocumentSuggestions,
}));
vi.mock("../../features/idle", async () => ({
  AutoPauseCard: (await import("../../features/idle/AutoPauseCard")).AutoPauseCard,
  useIdleAutoPause: doubles.useIdleAutoPause,
}));
vi.mock("../../features/updates", () => ({ useUpdater: doubles.useUpdater }));
vi.mock("../../features/demo", async () => ({
  DemoCard: (await import("../../features/demo/DemoCard")).DemoCard,
  useDemoHint: doubles.useDemoHint,
}));
// the panel's one back-end call, its sign-out, and the timer card's project list
vi.mock("../../backend/backendClient", () => ({ backendClient: {}, SESSION_ITEM_KEY: "sb-local-auth-token" }));
vi.mock("../../backend/signOut", () => ({ signOut: vi.fn(async () => undefined) }));
vi.mock("../../features/projects/fetchProjects", () => ({ fetchProjects: vi.fn(async () => []) }));
