import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installBridgeDouble, type BridgeDouble } from "../../platform/testing/bridgeDouble";
import { deferred } from "../../platform/testing/deferred";
import type { ActiveProject } from "../projects";
import type { PendingTimerSession } from "../queue";
import type { TimeEntryRow } from "../records";

// The timer's logic over scripted back-end answers; its tests against the
// local back end live in useTimer.backend.test.tsx.
const records = vi.hoisted(() => ({
  fetchRunningEntry: vi.fn(),
  startEntry: vi.fn(),
  stopEntry: vi.fn(),
  insertCompletedEntry: vi.fn(),
  findEntriesByStart: vi.fn(),
}));
const feed = vi.hoisted(() => ({ onChange: null as null | (() => void), name: null as string | null, binding: null as unknown }));
vi.mock("../records", () => records);
vi.mock("../../backend", () => ({
  useChangeFeed: (name: string | null, binding: unknown, onChange: () => void) => {
    Object.assign(feed, { name, binding, onChange: name ? onChange : null });
  },
}));

let timerModule: typeof import("./useTimer");
let timerRunningFlag: typeof import("./timerRunningFlag").timerRunningFlag;

const project: ActiveProject = {
  id: "p1",
  name: "Casa Azul",
  archived_at: null,
  client: null,
  stages: [{ id: "s1", name: "Layout", status: "pending" }],
};

function entryRow(overrides: Partial<TimeEntryRow> = {}): TimeEntryRow {
  return {
    id: "e1",
    org_id: "o1",
    project_id: "p1",
    stage_id: "s1",
    profile_id: "u1",
    started_at: new Date().toISOString(),
    ended_at: null,
    is_manual: false,
    project: { id: "p1", name: "Casa Azul" },
    stage: null,
    ...overrides,
  };
}

/** A session waiting in "queue.dat", started at 11:30 on Casa Azul. */
function queuedSession(endedAt: string | null): PendingTimerSession {
  return {
    localId: "11111111-2222-4333-8444-555555555555",
    orgId: "o1",
    projectId: "p1",
    projectName: "Casa Azul",
    stageId: "s1",
    startedAt: "2026-03-02T11:30:00.000Z",
    endedAt,
  };
}

let double: BridgeDouble;
let online = true;

beforeEach(async () => {
  // a page load: the queue's store file is opened anew
  vi.resetModules();
  timerModule = await import("./useTimer");
  ({ timerRunningFlag } = await import("./timerRunningFlag"));
  vi.useFakeTimers({ now: new Date("2026-03-02T12:00:00.000Z") });
  double = installBridgeDouble();
  online = true;
  vi.spyOn(navigator, "onLine", "get").mockImplementation(() => online);
  for (const fn of Object.values(records)) fn.mockReset();
  records.fetchRunningEntry.mockResolvedValue(null);
  Object.assign(feed, { onChange: null, name: null, binding: null });
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const flush = () => act(async () => void (await vi.advanceTimersByTimeAsync(0)));
const trayIcons = () => double.callsOf("set_tray_icon").map((call) => call.args.state);
const tooltips = () => double.callsOf("set_tray_tooltip").map((call) => call.args.text);

async function mountTimer() {
  const hook = renderHook(() => timerModule.useTimer("u1", "o1"));
  await flush();
  return hook;
}

describe("the running entry read with the user id while the profile loads", () => {
  type Ids = { profileId?: string; orgId?: string };
  const mountBeforeProfile = () =>
    renderHook(({ profileId, orgId }: Ids) => timerModule.useTimer(profileId, orgId, "u1"), { initialProps: {} as Ids });

  it.each([
    ["answered before the profile", true],
    ["still on its way when the profile comes", false],
  ])("is sent at once and serves the load (%s) without a second read", async (_name, answeredFirst) => {
    const answer = deferred<TimeEntryRow | null>();
    records.fetchRunningEntry.mockReturnValueOnce(answer.promise);
    const hook = mountBeforeProfile();
    await flush();
    expect(records.fetchRunningEntry.mock.calls).toEqual([["u1"]]);
    expect(hook.result.current).toMatchObject({ loading: true, mode: "idle" });
    if (answeredFirst) await act(async () => answer.resolve(entryRow()));
    hook.rerender({ profileId: "u1", orgId: "o1" });
    await flush();
    if (!answeredFirst) await act(async () => answer.resolve(entryRow()));
    expect(hook.result.current).toMatchObject({ loading: false, mode: "running", project: { name: "Casa Azul" } });
    expect(records.fetchRunningEntry).toHaveBeenCalledTimes(1);
  });

  type Answer = ReturnType<typeof deferred<TimeEntryRow | null>>;
  it.each<[string, (answer: Answer) => void, number, string]>([
    ["failed", (answer) => answer.reject(new TypeError("fetch failed")), 0, "u1"],
    ["answered too long before the profile", (answer) => answer.resolve(null), 5_000, "u1"],
    ["asked for another profile", (answer) => answer.resolve(null), 0, "u2"],
  ])("a read ahead that %s is not used: the load reads again", async (_name, settle, waitMs, profileId) => {
    const answer = deferred<TimeEntryRow | null>();
    records.fetchRunningEntry.mockReturnValueOnce(answer.promise).mockResolvedValue(entryRow());
    const hook = mountBeforeProfile();
    await act(async () => settle(answer));
    await act(() => vi.advanceTimersByTimeAsync(waitMs));
    hook.rerender({ profileId, orgId: "o1" });
    await flush();
    expect(records.fetchRunningEntry.mock.calls).toEqual([["u1"], [profileId]]);
    expect(hook.result.current).toMatchObject({ loading: false, mode: "running", runningEntryUnchecked: false });
  });
});

describe("useTimer over scripted answers", () => {
  it.each([
    [true, "normal"],
    [false, "offline"],
  ])("a fresh panel (online %s) is idle with the tray %s and the product name", async (isOnline, icon) => {
    online = isOnline;
    const { result } = await mountTimer();
    expect(result.current).toMatchObject({ loading: false, mode: "idle", project: null, elapsedLabel: "00:00:00" });
    expect(trayIcons()).toEqual([icon]);
    expect(tooltips()).toEqual([null]);
    expect(timerRunningFlag.current).toBe(false);
  });

  it("stays loading and inert without a profile", async () => {
    const { result } = renderHook(() => timerModule.useTimer(undefined, undefined));
    await flush();
    expect(result.current.loading).toBe(true);
    expect(records.fetchRunningEntry).not.toHaveBeenCalled();
    act(() => result.current.selectProject(project));
    await act(() => result.current.start());
    expect(records.startEntry).not.toHaveBeenCalled();
    expect(result.current.mode).toBe("paused");
  });

  it("renews the tooltip once a minute while running, never at every tick", async () => {
    records.fetchRunningEntry.mockResolvedValue(entryRow({ started_at: "2026-03-02T10:57:57.000Z" }));
    const { result } = await mountTimer();
    expect(result.current.mode).toBe("running");
    expect(timerRunningFlag.current).toBe(true);
    expect(tooltips()).toEqual([null, "Casa Azul — 01:02:03"]);
    for (let tick = 0; tick < 120; tick++) await act(() => vi.advanceTimersByTimeAsync(1_000));
    expect(tooltips()).toEqual([null, "Casa Azul — 01:02:03", "Casa Azul — 01:03:03", "Casa Azul — 01:04:03"]);
    expect(trayIcons().slice(1).every((icon) => icon === "timer-active")).toBe(true);
    expect(result.current.elapsedLabel).toBe("01:04:03");
  });

  it("while the page is hidden, ticks only at each full minute for the tooltip, and catches up when shown", async () => {
    records.fetchRunningEntry.mockResolvedValue(entryRow({ started_at: "2026-03-02T10:57:57.000Z" }));
    const visibility = vi.spyOn(document, "visibilityState", "get").mockReturnValue("hidden");
    const { result } = await mountTimer();
    await act(() => vi.advanceTimersByTimeAsync(59_000));
    expect(result.current.elapsedLabel).toBe("01:02:03");
    for (const step of [1_000, 60_000, 60_000, 10_000]) await act(() => vi.advanceTimersByTimeAsync(step));
    expect(tooltips()).toEqual([null, "Casa Azul — 01:02:03", "Casa Azul — 01:03:03", "Casa Azul — 01:04:03", "Casa Azul — 01:05:03"]);
    expect(result.current.elapsedLabel).toBe("01:05:03");
    visibility.mockReturnValue("visible");
    act(() => void document.dispatchEvent(new Event("visibilitychange")));
    expect(result.current.elapsedLabel).toBe("01:05:13");
    await act(() => vi.advanceTimersByTimeAsync(1_000));
    expect(result.current.elapsedLabel).toBe("01:05:14");
  });

  it("reads 00:00:00 right after a start, until the first tick", async () => {
    const { result } = await mountTimer();
    act(() => result.current.selectProject(project));
    await vi.advanceTimersByTimeAsync(5_000);
    records.startEntry.mockImplementation(async () => entryRow({ started_at: new Date().toISOString() }));
    await act(() => result.current.start());
    expect(result.current.elapsedLabel).toBe("00:00:00");
    await act(() => vi.advanceTimersByTimeAsync(3_000));
    expect(result.current.elapsedLabel).toBe("00:00:03");
  });

  it("a session queued with its end comes back paused; start is refused and finalize leaves the record", async () => {
    online = false;
    const record = queuedSession("2026-03-02T11:45:00.000Z");
    double.storeFiles.set("queue.dat", { pending_timer_session: record });
    const { result } = await mountTimer();
    expect(result.current).toMatchObject({ mode: "paused", hasPendingSync: true, elapsedLabel: "00:30:00" });
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(result.current.elapsedLabel).toBe("00:30:00");
    await act(() => result.current.start());
    expect(records.startEntry).not.toHaveBeenCalled();
    await act(() => result.current.finalize());
    expect(result.current).toMatchObject({ mode: "idle", project: null, hasPendingSync: true });
    expect(double.storeFiles.get("queue.dat")).toEqual({ pending_timer_session: record });
  });

  it("while a record waits, the feed and the refresh change nothing, and the sync is retried every 30 seconds online", async () => {
    const record = queuedSession(null);
    double.storeFiles.set("queue.dat", { pending_timer_session: record });
    records.startEntry.mockRejectedValue(new TypeError("fetch failed"));
    records.findEntriesByStart.mockResolvedValue([]);
    const { result } = await mountTimer();
    expect(result.current).toMatchObject({ mode: "running", hasPendingSync: true });
    expect(records.startEntry).toHaveBeenCalledTimes(1);
    // an entry open elsewhere since before the queued start
    records.fetchRunningEntry.mockResolvedValue(entryRow({ id: "e7", project_id: "p9", started_at: "2026-03-02T11:00:00.000Z" }));
    await act(async () => feed.onChange?.());
    await act(() => vi.advanceTimersByTimeAsync(30_000));
    expect(records.startEntry).toHaveBeenCalledTimes(2);
    // the first attempt may have reached the back end: the retry looks before it sends
    expect(records.findEntriesByStart).toHaveBeenCalledWith("u1", "p1", record.startedAt, expect.anything());
    online = false;
    await act(() => vi.advanceTimersByTimeAsync(90_000));
    expect(records.startEntry).toHaveBeenCalledTimes(2);
    // only the sync looked at the open entry, and ended it where the queued session begins
    const syncRead = { signal: expect.anything(), retry: false };
    expect(records.fetchRunningEntry.mock.calls.map(([, options]) => options)).toEqual([syncRead, syncRead]);
    expect(records.stopEntry).toHaveBeenCalledWith("e7", record.startedAt, expect.anything());
    expect(result.current).toMatchObject({ mode: "running", project: { id: "p1" }, hasPendingSync: true });
  });

  it("a failed stop keeps running with the error text; the next stop clears it", async () => {
    records.fetchRunningEntry.mockResolvedValue(entryRow());
    const { result } = await mountTimer();
    records.stopEntry.mockRejectedValueOnce(new TypeError("fetch failed"));
    await act(() => result.current.pause());
    expect(result.current).toMatchObject({ mode: "running", error: timerModule.STOP_FAILURE_TEXT });
    records.stopEntry.mockResolvedValueOnce(undefined);
    await act(() => result.current.pause());
    expect(result.current).toMatchObject({ mode: "paused", error: null, elapsedLabel: "00:00:00" });
    expect(result.current.project?.name).toBe("Casa Azul");
  });

  it("a pause pressed while the sent session leaves the queue ends that entry, and the timer stays paused", async () => {
    double.storeFiles.set("queue.dat", { pending_timer_session: queuedSession(null) });
    records.startEntry.mockResolvedValue(entryRow({ id: "e5", started_at: "2026-03-02T11:30:00.000Z" }));
    records.findEntriesByStart.mockResolvedValue([{ id: "e5", started_at: "2026-03-02T11:30:00.000Z", ended_at: null }]);
    records.stopEntry.mockResolvedValue(undefined);
    let pause: Promise<void> | null = null;
    const hook = renderHook(() => timerModule.useTimer("u1", "o1"));
    const removal = double.handlerOf("plugin:store|delete")!;
    double.handle("plugin:store|delete", (args) => {
      // the press comes while the sync removes the record it has just sent
      pause ??= hook.result.current.pause();
      return removal(args);
    });
    await flush();
    expect(pause).not.toBeNull();
    await act(async () => pause!);
    await flush();
    expect(records.startEntry).toHaveBeenCalledTimes(1);
    expect(records.stopEntry).toHaveBeenCalledWith("e5", "2026-03-02T12:00:00.000Z", expect.anything());
    expect(hook.result.current).toMatchObject({ mode: "paused", project: { id: "p1" }, hasPendingSync: false });
    expect(double.storeFiles.get("queue.dat")).toEqual({});
  });

  it("a double press of start opens one entry", async () => {
    const { result } = await mountTimer();
    act(() => result.current.selectProject(project));
    const answer = deferred<TimeEntryRow>();
    records.startEntry.mockReturnValue(answer.promise);
    let both!: Promise<unknown>;
    act(() => {
      both = Promise.all([result.current.start(), result.current.start()]);
    });
    await act(async () => {
      answer.resolve(entryRow({ id: "e9" }));
      await both;
    });
    expect(records.startEntry).toHaveBeenCalledTimes(1);
    expect(result.current.mode).toBe("running");
  });

  it("a refresh that answers after a pause is dropped and read again", async () => {
    records.fetchRunningEntry.mockResolvedValue(entryRow());
    const { result } = await mountTimer();
    const staleRead = deferred<TimeEntryRow | null>();
    records.fetchRunningEntry.mockReturnValueOnce(staleRead.promise);
    act(() => feed.onChange?.());
    records.stopEntry.mockResolvedValue(undefined);
    await act(() => result.current.pause());
    records.fetchRunningEntry.mockClear().mockResolvedValue(null);
    await act(async () => staleRead.resolve(entryRow()));
    expect(result.current.mode).toBe("paused");
    expect(records.fetchRunningEntry).toHaveBeenCalledTimes(1);
  });

  it("an entry ended elsewhere makes the timer idle; one started elsewhere takes over a paused timer", async () => {
    records.fetchRunningEntry.mockResolvedValue(entryRow());
    const { result } = await mountTimer();
    records.fetchRunningEntry.mockResolvedValue(null);
    await act(async () => feed.onChange?.());
    expect(result.current).toMatchObject({ mode: "idle", project: null });
    act(() => result.current.selectProject(project));
    records.fetchRunningEntry.mockResolvedValue(entryRow({ id: "e2", project_id: "p2", project: null }));
    await act(() => vi.advanceTimersByTimeAsync(120_000));
    expect(result.current).toMatchObject({ mode: "running", project: { id: "p2", name: "Projeto" } });
  });

  it("failed running-entry reads keep the state", async () => {
    records.fetchRunningEntry.mockResolvedValue(entryRow());
    const { result } = await mountTimer();
    records.fetchRunningEntry.mockRejectedValue({ code: "PGRST116" });
    await act(async () => feed.onChange?.());
    await act(() => vi.advanceTimersByTimeAsync(120_000));
    expect(result.current).toMatchObject({ mode: "running", project: { id: "p1" } });
  });

  it("does not switch the project of a running timer", async () => {
    records.fetchRunningEntry.mockResolvedValue(entryRow());
    const { result } = await mountTimer();
    act(() => result.current.selectProject({ ...project, id: "p2", name: "Outro" }));
    act(() => result.current.clearProject());
    expect(result.current).toMatchObject({ mode: "running", project: { id: "p1" } });
  });

  it("follows every change of its profile's entries, and leaves no interval nor running flag behind when its owner goes away", async () => {
    records.fetchRunningEntry.mockResolvedValue(entryRow());
    const { result, unmount } = await mountTimer();
    expect(feed.name).toBe("time_entries:u1");
    expect(feed.binding).toEqual({ event: "*", table: "time_entries", filter: "profile_id=eq.u1" });
    expect([result.current.mode, timerRunningFlag.current]).toEqual(["running", true]);
    unmount();
    expect(vi.getTimerCount()).toBe(0);
    expect(timerRunningFlag.current).toBe(false);
  });
});
