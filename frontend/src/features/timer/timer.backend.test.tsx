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

async function timerPage(account: Account, prepare?: (page: Awaited<ReturnType<typeof loadPage>>) => void | Promise<void>) {
  const page = await loadPage();
  vi.spyOn(navigator, "onLine", "get").mockImplementation(() => online);
  await signIn(page, account);
  const projects = await page.projects.fetchProjects();
  await prepare?.(page);
  // as in the panel's root: strict mode runs every effect twice in development
  // every timer object rendered, to tell what the panel ever showed
  const rendered: Timer[] = [];
  const hook = renderHook(
    () => {
      const timer = page.timer.useTimer(account.userId, account.orgId);
      rendered.push(timer);
      return timer;
    },
    { wrapper: StrictMode },
  );
  await eventually(() => !hook.result.current.loading);
  const project = projects.find((candidate) => candidate.id === account.projects[0]!.id)!;
  const trayIcons = () => page.double.callsOf("set_tray_icon").map((call) => call.args.state);
  return { page, hook, timer: () => hook.result.current, project, trayIcons, rendered };
}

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
