import { act, cleanup, renderHook } from "@testing-library/react";
import { StrictMode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  adminClient,
  closePages,
  createAccount,
  entriesOf,
  eventually,
  loadPage,
  network,
  otherDevice,
  restartedDouble,
  signIn,
  withOwnBackend,
  type Account,
} from "../../testing/localBackend";
import type { Timer } from "./useTimer";

// the text the timer shows for a failed stop (the page's modules load with each page)
const STOP_FAILURE_TEXT = "Não foi possível parar agora — verifique sua conexão e tente de novo.";

let online = true;

afterEach(async () => {
  cleanup();
  vi.restoreAllMocks();
  network().restore();
  online = true;
  await closePages();
});

function goOffline() {
  online = false;
  network().cut();
}

/** The web view reports the network back; whether the back end answers is the link's business. */
function announceOnline() {
  online = true;
  act(() => void window.dispatchEvent(new Event("online")));
}

function goOnline() {
  network().restore();
  announceOnline();
}

type Page = Awaited<ReturnType<typeof loadPage>>;

/** The timer of the account on a page already signed in as it, rendered as the main panel does. */
async function renderTimer(page: Page, account: Account) {
  // every timer object rendered, to tell what the panel ever showed
  const rendered: Timer[] = [];
  const hook = renderHook(
    () => {
      const timer = page.timer.useTimer(account.userId, account.orgId);
      rendered.push(timer);
      return timer;
    },
    // as in the panel's root: strict mode runs every effect twice in development
    { wrapper: StrictMode },
  );
  await eventually(() => !hook.result.current.loading, 15_000);
  return { hook, timer: () => hook.result.current, rendered };
}

async function timerPage(account: Account, prepare?: (page: Page) => void | Promise<void>) {
  const page = await loadPage();
  vi.spyOn(navigator, "onLine", "get").mockImplementation(() => online);
  await signIn(page, account);
  const projects = await page.projects.fetchProjects();
  await prepare?.(page);
  const { hook, timer, rendered } = await renderTimer(page, account);
  const project = projects.find((candidate) => candidate.id === account.projects[0]!.id)!;
  const trayIcons = () => page.double.callsOf("set_tray_icon").map((call) => call.args.state);
  return { page, hook, timer, project, trayIcons, rendered, projects };
}

const queuedIn = (page: Page) => page.double.storeFiles.get("queue.dat")?.pending_timer_session as Record<string, unknown> | undefined;

/** Every entry of the profile as [start, end] in ISO text, oldest first. */
const spans = async (account: Account) =>
  (await entriesOf(account.userId)).map((row) => [new Date(row.started_at).toISOString(), row.ended_at && new Date(row.ended_at).toISOString()]);

/** A session queued with its end, on the account's first project. */
const finishedSession = (account: Account) => ({
  localId: crypto.randomUUID(),
  orgId: account.orgId,
  projectId: account.projects[0]!.id,
  projectName: account.projects[0]!.name,
  stageId: account.projects[0]!.stageId,
  startedAt: "2026-03-02T08:00:00.000Z",
  endedAt: "2026-03-02T08:45:00.000Z",
});

const openEntries = async (account: Account) => (await entriesOf(account.userId)).filter((row) => row.ended_at === null);

describe("the timer against the local back end", () => {
  it("start, pause, resume and finalise write two entries on one project", async () => {
    const account = await createAccount();
    const { timer, project, trayIcons } = await timerPage(account);
    expect(timer()).toMatchObject({ mode: "idle", loading: false });
    act(() => timer().selectProject(project));
    expect(timer()).toMatchObject({ mode: "paused", project: { id: project.id, stageId: account.projects[0]!.stageId } });
    await act(() => timer().start());
    expect(timer().mode).toBe("running");
    expect(trayIcons().at(-1)).toBe("timer-active");
    expect(await openEntries(account)).toHaveLength(1);
    await act(() => timer().pause());
    expect(timer()).toMatchObject({ mode: "paused", elapsedLabel: "00:00:00" });
    await act(() => timer().start());
    await act(() => timer().finalize());
    expect(timer()).toMatchObject({ mode: "idle", project: null });
    const rows = await entriesOf(account.userId);
    expect(rows).toHaveLength(2);
    expect(rows.every((row) => row.project_id === project.id && row.ended_at !== null && row.is_manual === false)).toBe(true);
    expect(rows.every((row) => row.stage_id === account.projects[0]!.stageId && row.org_id === account.orgId)).toBe(true);
  });

  it("a double press of resume opens one entry", async () => {
    const account = await createAccount();
    const { timer, project } = await timerPage(account);
    act(() => timer().selectProject(project));
    await act(() => Promise.all([timer().start(), timer().start()]).then(() => undefined));
    expect(await entriesOf(account.userId)).toHaveLength(1);
    await act(() => timer().pause());
    await act(() => Promise.all([timer().start(), timer().start(), timer().start()]).then(() => undefined));
    expect(await entriesOf(account.userId)).toHaveLength(2);
    expect(await openEntries(account)).toHaveLength(1);
  });

  it("offline: start queues the session, pause rewrites it, the network's return sends it once", async () => {
    const account = await createAccount();
    const { page, timer, project, trayIcons } = await timerPage(account);
    act(() => timer().selectProject(project));
    goOffline();
    await act(() => timer().start());
    expect(timer()).toMatchObject({ mode: "running", hasPendingSync: true });
    expect(trayIcons().at(-1)).toBe("timer-active");
    const queued = () => page.double.storeFiles.get("queue.dat")?.pending_timer_session as Record<string, unknown>;
    expect(queued()).toMatchObject({ projectId: project.id, endedAt: null });
    const startedAt = queued().startedAt;

    await act(() => timer().pause());
    expect(timer()).toMatchObject({ mode: "paused", hasPendingSync: true });
    expect(trayIcons().at(-1)).toBe("offline");
    expect(queued()).toMatchObject({ startedAt, endedAt: expect.any(String) });
    const endedAt = queued().endedAt;

    goOnline();
    await eventually(() => !timer().hasPendingSync);
    await eventually(() => timer().mode === "idle");
    expect(timer().project).toBeNull();
    const rows = await entriesOf(account.userId);
    expect(rows).toHaveLength(1);
    expect(new Date(rows[0]!.started_at).toISOString()).toBe(startedAt);
    expect(new Date(rows[0]!.ended_at!).toISOString()).toBe(endedAt);
    expect(page.double.storeFiles.get("queue.dat")).toEqual({});
  });

  it("a start whose answer was lost is found on the back end instead of being booked twice", async () => {
    const account = await createAccount();
    const { timer, project } = await timerPage(account);
    act(() => timer().selectProject(project));
    const realFetch = globalThis.fetch;
    const lostAnswers = vi.spyOn(globalThis, "fetch").mockImplementation(async (input, init) => {
      const answer = await realFetch(input, init);
      if (init?.method === "POST" && String(input).includes("/rest/v1/time_entries")) throw new TypeError("fetch failed");
      return answer;
    });
    await act(() => timer().start());
    expect(timer()).toMatchObject({ mode: "running", hasPendingSync: true });
    expect(await entriesOf(account.userId)).toHaveLength(1);
    lostAnswers.mockRestore();
    goOnline();
    await eventually(() => !timer().hasPendingSync);
    const rows = await entriesOf(account.userId);
    expect(rows).toHaveLength(1);
    await act(() => timer().finalize());
    expect((await entriesOf(account.userId))[0]!.ended_at).not.toBeNull();
  });

  it("a stop while the returning network's sync runs ends the one entry", async () => {
    const account = await createAccount();
    const { timer, project } = await timerPage(account);
    act(() => timer().selectProject(project));
    goOffline();
    await act(() => timer().start());
    goOnline();
    await act(() => timer().pause());
    await eventually(() => !timer().hasPendingSync);
    await new Promise((resolve) => setTimeout(resolve, 200));
    const rows = await entriesOf(account.userId);
    expect(rows).toHaveLength(1);
    expect(rows[0]!.ended_at).not.toBeNull();
    expect(timer().mode).toBe("paused");
  });

  it("at load, a queued finished session the back end cannot take is restored, then sent when the network returns", async () => {
    const account = await createAccount();
    const { timer, trayIcons } = await timerPage(account, (page) => {
      page.double.storeFiles.set("queue.dat", { pending_timer_session: finishedSession(account) });
      network().cut();
    });
    expect(timer()).toMatchObject({ mode: "paused", hasPendingSync: true, elapsedLabel: expect.any(String) });
    // once the first sync has failed
    await eventually(() => trayIcons().at(-1) === "sync-error" && timer().pendingSyncShown);
    goOnline();
    await eventually(() => !timer().hasPendingSync);
    expect(await entriesOf(account.userId)).toHaveLength(1);
  });

  it("at load with the back end reachable, a queued finished session is sent once and the timer is idle", async () => {
    const account = await createAccount();
    const { timer, trayIcons, rendered } = await timerPage(account, (page) => {
      page.double.storeFiles.set("queue.dat", { pending_timer_session: finishedSession(account) });
    });
    await eventually(() => timer().mode === "idle");
    expect(timer()).toMatchObject({ project: null, hasPendingSync: false, elapsedLabel: "00:00:00" });
    expect(await entriesOf(account.userId)).toHaveLength(1);
    // no failure was shown for a sync that did not fail
    expect(trayIcons()).not.toContain("sync-error");
    expect(rendered.filter((shown) => shown.pendingSyncShown)).toEqual([]);
  });

  it("an entry started on another device takes over through the change feed, and its end elsewhere makes the timer idle", async () => {
    const account = await createAccount();
    const { page, timer } = await timerPage(account);
    await eventually(() => page.backend.backendClient.getChannels()[0]?.state === "joined");
    const device = await otherDevice(account);
    const project = account.projects[1]!;
    const { data: inserted, error } = await device
      .from("time_entries")
      .insert({
        org_id: account.orgId,
        project_id: project.id,
        stage_id: project.stageId,
        profile_id: account.userId,
        started_at: new Date().toISOString(),
        is_manual: false,
      })
      .select("id")
      .single();
    expect(error).toBeNull();
    await eventually(() => timer().mode === "running");
    expect(timer().project).toEqual({ id: project.id, name: project.name, stageId: project.stageId });
    await device.from("time_entries").update({ ended_at: new Date().toISOString() }).eq("id", inserted!.id);
    await eventually(() => timer().mode === "idle");
    expect(timer().project).toBeNull();
  });

  // The client retries a failed read after 1 s, 2 s and 4 s: a press that
  // answers well within the first second waited on no retried read.
  const FIRST_RETRY_MS = 1_000;
  // a press still without an answer after this long has none coming
  const UNANSWERED_MS = 10_000;
  const timed = async (press: () => Promise<unknown> | void) => {
    const begin = performance.now();
    await act(async () => void (await press()));
    return performance.now() - begin;
  };

  it("with the back end cut, no press and no load waits on the back end", async () => {
    const account = await createAccount();
    const { page, timer, project } = await timerPage(account);
    const waits: Record<string, number> = {};
    waits.select = await timed(() => timer().selectProject(project));
    network().cut();
    waits.start = await timed(() => timer().start());
    expect(timer()).toMatchObject({ mode: "running", hasPendingSync: true });
    // the web view still reports a network, so the sync is tried: the press lands on it
    announceOnline();
    waits.pause = await timed(() => timer().pause());
    expect(timer()).toMatchObject({ mode: "paused", hasPendingSync: true });
    waits.finalize = await timed(() => timer().finalize());

    cleanup();
    const reload = await loadPage(restartedDouble(page.double));
    const begin = performance.now();
    const hook = renderHook(() => reload.timer.useTimer(account.userId, account.orgId), { wrapper: StrictMode });
    await eventually(() => !hook.result.current.loading);
    waits.load = performance.now() - begin;
    expect(hook.result.current).toMatchObject({ mode: "paused", hasPendingSync: true });

    console.info(`with the back end cut, the longest wait: ${Math.round(Math.max(...Object.values(waits)))} ms`, waits);
    for (const [name, wait] of Object.entries(waits)) expect([name, wait < FIRST_RETRY_MS]).toEqual([name, true]);
    goOnline();
    await eventually(() => !hook.result.current.hasPendingSync);
    expect(await entriesOf(account.userId)).toHaveLength(1);
  });

  it("a press is not held behind a sync the back end does not answer", async () => {
    const account = await createAccount();
    const { page, timer, project } = await timerPage(account);
    act(() => timer().selectProject(project));
    goOffline();
    await act(() => timer().start());
    const startedAt = (page.double.storeFiles.get("queue.dat")?.pending_timer_session as { startedAt: string }).startedAt;
    network().stall();
    announceOnline();
    const lookUpWaits = () => network().waitingRequests.some((request) => request.includes("/rest/v1/time_entries"));
    await eventually(lookUpWaits);
    await act(() => timer().pause());
    // the pause is done while the sync still waits for the back end
    expect(lookUpWaits()).toBe(true);
    expect(timer()).toMatchObject({ mode: "paused", hasPendingSync: true });
    const queued = page.double.storeFiles.get("queue.dat")?.pending_timer_session as { startedAt: string; endedAt: string };
    expect(queued).toMatchObject({ startedAt, endedAt: expect.any(String) });
    // the sync gives up on its own; the next one, after the pause, books the session
    await eventually(() => !lookUpWaits(), 15_000);
    goOnline();
    await eventually(() => timer().mode === "idle");
    expect(timer()).toMatchObject({ project: null, hasPendingSync: false });
    const rows = await entriesOf(account.userId);
    expect(rows.map((row) => [new Date(row.started_at).toISOString(), row.ended_at && new Date(row.ended_at).toISOString()])).toEqual([
      [queued.startedAt, queued.endedAt],
    ]);
  });

  it("another user's queued session is neither shown to, changed by nor sent for the user signed in now, and goes to its own user", async () => {
    const first = await createAccount();
    const second = await createAccount({ orgId: first.orgId, projects: first.projects });
    // the second user's entry runs on another device
    const device = await otherDevice(second);
    const elsewhere = first.projects[1]!;
    const { error } = await device.from("time_entries").insert({
      org_id: first.orgId,
      project_id: elsewhere.id,
      stage_id: elsewhere.stageId,
      profile_id: second.userId,
      started_at: new Date(Date.now() - 600_000).toISOString(),
    });
    expect(error).toBeNull();

    const { page, hook, timer, project } = await timerPage(first);
    act(() => timer().selectProject(project));
    goOffline();
    await act(() => timer().start());
    expect(timer()).toMatchObject({ mode: "running", hasPendingSync: true });
    const firstSession = queuedIn(page);
    // "Sair" while the first user's session waits; the second user signs in on the same page
    hook.unmount();
    network().restore();
    online = true;
    await page.backend.backendClient.auth.signOut();
    await signIn(page, second);
    const asSecond = await renderTimer(page, second);
    expect(asSecond.timer()).toMatchObject({ mode: "running", project: { id: elsewhere.id }, hasPendingSync: false });
    await act(() => asSecond.timer().finalize());
    expect(asSecond.timer()).toMatchObject({ mode: "idle", error: null });
    act(() => asSecond.timer().selectProject(project));
    await act(() => asSecond.timer().start());
    expect(asSecond.timer()).toMatchObject({ mode: "running", hasPendingSync: false });
    await act(() => asSecond.timer().finalize());
    expect((await entriesOf(second.userId)).map((row) => [row.project_id, row.ended_at !== null])).toEqual([
      [elsewhere.id, true],
      [project.id, true],
    ]);
    expect(asSecond.rendered.filter((shown) => shown.project?.id === project.id && shown.hasPendingSync)).toEqual([]);
    expect(queuedIn(page)).toEqual(firstSession);
    expect(await entriesOf(first.userId)).toEqual([]);

    // the first user comes back: the session is theirs, booked once from its queued start
    asSecond.hook.unmount();
    await page.backend.backendClient.auth.signOut();
    await signIn(page, first);
    const asFirst = await renderTimer(page, first);
    await eventually(() => !asFirst.timer().hasPendingSync);
    expect(asFirst.timer()).toMatchObject({ mode: "running", project: { id: project.id } });
    expect(await spans(first)).toEqual([[firstSession!.startedAt, null]]);
    expect(await entriesOf(second.userId)).toHaveLength(2);
  });

  it("after a failed stop and an offline restart the open entry is not claimed gone, and a start made then does not overlap it", async () => {
    const account = await createAccount();
    const { page, timer, project, projects } = await timerPage(account);
    act(() => timer().selectProject(project));
    await act(() => timer().start());
    goOffline();
    await act(() => timer().pause());
    expect(timer()).toMatchObject({ mode: "running", error: STOP_FAILURE_TEXT });
    cleanup();

    const reload = await loadPage(restartedDouble(page.double));
    const restarted = await renderTimer(reload, account);
    expect(restarted.timer()).toMatchObject({ mode: "idle", runningEntryUnchecked: true });
    const other = projects.find((candidate) => candidate.id === account.projects[1]!.id)!;
    act(() => restarted.timer().selectProject(other));
    await act(() => restarted.timer().start());
    expect(restarted.timer()).toMatchObject({ mode: "running", hasPendingSync: true });
    const startedAt = queuedIn(reload)!.startedAt as string;
    goOnline();
    await eventually(() => !restarted.timer().hasPendingSync);
    expect(restarted.timer()).toMatchObject({ mode: "running", project: { id: other.id }, runningEntryUnchecked: false });
    await act(() => restarted.timer().pause());
    const booked = await spans(account);
    expect(booked.map(([, end]) => end !== null)).toEqual([true, true]);
    // the entry left open ends where the queued start begins
    expect(booked[0]![1]).toBe(startedAt);
    expect(booked[1]![0]).toBe(startedAt);
  });

  it.each([
    { value: "garbage", shape: "a text" },
    { value: ["g"], shape: "an array" },
    { value: {}, shape: "an empty object" },
  ])("a queued record that is $shape is set aside and the timer starts clean", async ({ value }) => {
    const account = await createAccount();
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const { page, timer, project } = await timerPage(account, (loaded) => {
      loaded.double.storeFiles.set("queue.dat", { pending_timer_session: value });
    });
    expect(timer()).toMatchObject({ mode: "idle", project: null, hasPendingSync: false });
    expect(page.double.storeFiles.get("queue.dat")).toEqual({
      set_aside_timer_sessions: [{ key: "pending_timer_session", value, setAsideAt: expect.any(String) }],
    });
    expect(warn.mock.calls.filter(([line]) => String(line).includes("queue.dat"))).toHaveLength(1);
    act(() => timer().selectProject(project));
    await act(() => timer().start());
    expect(timer()).toMatchObject({ mode: "running", hasPendingSync: false });
    expect(await openEntries(account)).toHaveLength(1);
  });

  // Under each way a back end can fail a connection, the time from a press
  // to the panel's answer; without deadlines a stalled back end answers none.
  it.each([
    { condition: "stalled", fail: () => network().stall() },
    { condition: "refusing connections", fail: () => network().refuse() },
    { condition: "resetting connections", fail: () => network().reset() },
  ])(
    "with the back end $condition, every press and the load answer on their own",
    async ({ condition, fail }) => {
      const account = await createAccount();
      const { page, timer, project } = await timerPage(account);
      const waits: Record<string, number> = {};
      act(() => timer().selectProject(project));
      await act(() => timer().start());

      fail();
      waits.pause = await timed(() => timer().pause());
      expect(timer()).toMatchObject({ mode: "running", error: STOP_FAILURE_TEXT });
      waits.finalize = await timed(() => timer().finalize());
      expect(timer()).toMatchObject({ mode: "running", error: STOP_FAILURE_TEXT });

      cleanup();
      const reload = await loadPage(restartedDouble(page.double));
      const begin = performance.now();
      const restarted = await renderTimer(reload, account);
      waits.load = performance.now() - begin;
      expect(restarted.timer()).toMatchObject({ mode: "idle", runningEntryUnchecked: true });

      network().restore();
      announceOnline();
      await eventually(() => restarted.timer().mode === "running");
      await act(() => restarted.timer().pause());
      fail();
      waits.start = await timed(() => restarted.timer().start());
      expect(restarted.timer()).toMatchObject({ mode: "running", hasPendingSync: true });

      console.info(`with the back end ${condition}, press to panel (ms):`, Object.fromEntries(Object.entries(waits).map(([name, wait]) => [name, Math.round(wait)])));
      for (const [name, wait] of Object.entries(waits)) expect([name, wait < UNANSWERED_MS]).toEqual([name, true]);
      network().restore();
      announceOnline();
      await eventually(() => !restarted.timer().hasPendingSync, 15_000);
      expect((await spans(account)).map(([, end]) => end !== null)).toEqual([true, false]);
    },
    60_000,
  );
});

// The hosted back end keeps a profile at one open entry; a back end of their
// own without that rule lets these tests make what a broken client would leave.
describe("the timer with two open entries", () => {
  withOwnBackend(["--without-open-entry-rule"]);

  it("two open entries make every running-entry read fail, and the timer keeps its state", async () => {
    const account = await createAccount();
    const { page, timer, project } = await timerPage(account);
    act(() => timer().selectProject(project));
    await act(() => timer().start());
    const before = timer();
    const realFetch = globalThis.fetch;
    let runningEntryReads = 0;
    vi.spyOn(globalThis, "fetch").mockImplementation((input, init) => {
      const url = String(input instanceof Request ? input.url : input);
      if (url.includes("/rest/v1/time_entries") && url.includes("ended_at=is.null")) runningEntryReads++;
      return realFetch(input, init);
    });
    // What a broken client elsewhere would leave: a second open entry of the same profile.
    const { error } = await adminClient()
      .from("time_entries")
      .insert({
        org_id: account.orgId,
        project_id: project.id,
        stage_id: account.projects[0]!.stageId,
        profile_id: account.userId,
        started_at: new Date(Date.now() - 60_000).toISOString(),
        is_manual: false,
      });
    expect(error).toBeNull();
    await expect(page.records.fetchRunningEntry(account.userId)).rejects.toMatchObject({ code: "PGRST116" });
    // The insert reaches the timer's change feed, whose refresh reads and fails too.
    await eventually(() => runningEntryReads >= 2);
    await new Promise((resolve) => setTimeout(resolve, 200));
    expect(timer()).toMatchObject({ mode: "running", project: before.project, hasPendingSync: false });
    expect(await openEntries(account)).toHaveLength(2);
  });
});
