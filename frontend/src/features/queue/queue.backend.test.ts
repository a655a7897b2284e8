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
  type Account,
} from "../../testing/localBackend";
import type { PendingTimerSession } from "./pendingSession";

afterEach(async () => {
  vi.restoreAllMocks();
  network().restore();
  await closePages();
});

function pendingRecord(account: Account, overrides: Partial<PendingTimerSession> = {}): PendingTimerSession {
  const project = account.projects[0]!;
  return {
    localId: crypto.randomUUID(),
    orgId: account.orgId,
    projectId: project.id,
    projectName: project.name,
    stageId: project.stageId,
    startedAt: "2026-03-02T08:00:00.000Z",
    endedAt: null,
    ...overrides,
  };
}

async function signedInPage(account: Account) {
  const page = await loadPage();
  await signIn(page, account);
  return page;
}

const queued = (double: { storeFiles: Map<string, Record<string, unknown>> }) =>
  double.storeFiles.get("queue.dat")?.pending_timer_session ?? null;
const times = (rows: { started_at: string; ended_at: string | null }[]) =>
  rows.map((row) => [new Date(row.started_at).toISOString(), row.ended_at && new Date(row.ended_at).toISOString()]);

describe("the offline queue against the local back end", () => {
  it("answers none for an empty queue without any request", async () => {
    const account = await createAccount();
    const { queue, double } = await signedInPage(account);
    const fetchSpy = vi.spyOn(globalThis, "fetch");
    expect(await queue.syncPendingSession(account.userId)).toEqual({ status: "none" });
    double.storeFiles.set("queue.dat", { pending_timer_session: null });
    expect(await queue.syncPendingSession(account.userId)).toEqual({ status: "none" });
    expect(fetchSpy).not.toHaveBeenCalled();
  });

  it("books a finished session as one completed entry and empties the queue", async () => {
    const account = await createAccount();
    const { queue, double } = await signedInPage(account);
    await queue.writePendingSession(pendingRecord(account, { endedAt: "2026-03-02T09:30:00.000Z" }), account.userId);
    expect(await queue.syncPendingSession(account.userId)).toEqual({ status: "synced-completed" });
    const rows = await entriesOf(account.userId);
    expect(times(rows)).toEqual([["2026-03-02T08:00:00.000Z", "2026-03-02T09:30:00.000Z"]]);
    expect(rows[0]).toMatchObject({ is_manual: false, org_id: account.orgId, stage_id: account.projects[0]!.stageId });
    expect(double.storeFiles.get("queue.dat")).toEqual({});
  });

  it("opens a running session at its queued start", async () => {
    const account = await createAccount();
    const { queue, double } = await signedInPage(account);
    const record = pendingRecord(account);
    await queue.writePendingSession(record, account.userId);
    const result = await queue.syncPendingSession(account.userId);
    const [row] = await entriesOf(account.userId);
    expect(result).toEqual({
      status: "synced-running",
      startedAt: row!.started_at,
      entryId: row!.id,
      projectId: record.projectId,
      projectName: record.projectName,
      stageId: record.stageId,
    });
    expect(times([row!])).toEqual([["2026-03-02T08:00:00.000Z", null]]);
    expect(queued(double)).toBeNull();
  });

  it("keeps a refused record exactly as it was, attempt after attempt", async () => {
    const account = await createAccount();
    const stranger = await createAccount();
    const { queue } = await signedInPage(account);
    const record = pendingRecord(account, { projectId: stranger.projects[0]!.id, endedAt: "2026-03-02T09:00:00.000Z" });
    await queue.writePendingSession(record, account.userId);
    expect(await queue.syncPendingSession(account.userId)).toEqual({ status: "failed" });
    expect(await queue.syncPendingSession(account.userId)).toEqual({ status: "failed" });
    expect(await queue.readPendingSession(account.userId)).toEqual(record);
    expect(await entriesOf(account.userId)).toEqual([]);
  });

  it("a record of a file without owners is booked to whoever signs in, with the organisation it names", async () => {
    const first = await createAccount();
    const second = await createAccount({ orgId: first.orgId, projects: first.projects });
    const page = await loadPage();
    page.double.storeFiles.set("queue.dat", { pending_timer_session: pendingRecord(first, { endedAt: "2026-03-02T09:00:00.000Z" }) });
    await signIn(page, second);
    expect(await page.queue.syncPendingSession(second.userId)).toEqual({ status: "synced-completed" });
    expect(await entriesOf(first.userId)).toEqual([]);
    expect(await entriesOf(second.userId)).toMatchObject([{ org_id: first.orgId }]);
  });

  it("writes replace the record, and null empties the file and saves it", async () => {
    const account = await createAccount();
    const { queue, double } = await signedInPage(account);
    await queue.writePendingSession(null, account.userId);
    expect(double.storeFiles.get("queue.dat")).toEqual({});
    const second = pendingRecord(account, { startedAt: "2026-03-02T10:00:00.000Z" });
    await queue.writePendingSession(pendingRecord(account), account.userId);
    await queue.writePendingSession(second, account.userId);
    expect(queued(double)).toEqual({ ...second, sentForProfile: account.userId });
    expect(Object.keys(queued(double) as object)).toEqual([
      "localId",
      "orgId",
      "projectId",
      "projectName",
      "stageId",
      "startedAt",
      "endedAt",
      "sentForProfile",
    ]);
  });

  it("sends a record once when two syncs overlap", async () => {
    const account = await createAccount();
    const { queue } = await signedInPage(account);
    await queue.writePendingSession(pendingRecord(account), account.userId);
    const results = await Promise.all([queue.syncPendingSession(account.userId), queue.syncPendingSession(account.userId)]);
    expect(results.map((result) => result.status).sort()).toEqual(["none", "synced-running"]);
    expect(await entriesOf(account.userId)).toHaveLength(1);
  });

  it("a stop that rewrites the record while its send is under way ends the sent entry instead of booking another", async () => {
    const account = await createAccount();
    const { queue } = await signedInPage(account);
    const running = pendingRecord(account);
    await queue.writePendingSession(running, account.userId);
    const stopped = { ...running, localId: crypto.randomUUID(), endedAt: "2026-03-02T09:00:00.000Z" };
    const realFetch = globalThis.fetch;
    let rewrite: Promise<void> | null = null;
    vi.spyOn(globalThis, "fetch").mockImplementation(async (input, init) => {
      // the stop lands while the insert of the running session is on its way
      if (init?.method === "POST" && String(input).includes("/rest/v1/time_entries")) rewrite ??= queue.writePendingSession(stopped, account.userId);
      const answer = await realFetch(input, init);
      await rewrite;
      return answer;
    });
    expect(await queue.syncPendingSession(account.userId)).toEqual({ status: "synced-completed" });
    expect(rewrite).not.toBeNull();
    expect(await queue.syncPendingSession(account.userId)).toEqual({ status: "none" });
    expect(times(await entriesOf(account.userId))).toEqual([["2026-03-02T08:00:00.000Z", "2026-03-02T09:00:00.000Z"]]);
  });

  it("each profile's session waits for it alone: never read, sent nor replaced for another, and booked once to its own", async () => {
    const first = await createAccount();
    const second = await createAccount({ orgId: first.orgId, projects: first.projects });
    const { queue, backend, double } = await signedInPage(first);
    // a start whose answer was lost: the entry exists, the record is the first profile's
    const firstRecord = pendingRecord(first);
    await queue.writePendingSession(firstRecord, first.userId);
    const { error } = await adminClient().from("time_entries").insert({
      org_id: first.orgId,
      project_id: first.projects[0]!.id,
      stage_id: first.projects[0]!.stageId,
      profile_id: first.userId,
      started_at: firstRecord.startedAt,
    });
    expect(error).toBeNull();
    const stored = queued(double);
    expect(stored).toMatchObject({ ...firstRecord, sentForProfile: first.userId });

    await backend.backendClient.auth.signOut();
    await signIn({ backend }, second);
    const fetchSpy = vi.spyOn(globalThis, "fetch");
    expect(await queue.readPendingSession(second.userId)).toBeNull();
    expect(await queue.syncPendingSession(second.userId)).toEqual({ status: "none" });
    expect(fetchSpy).not.toHaveBeenCalled();
    // the second profile queues a session of its own meanwhile; the first one's stays where it was
    const other = first.projects[1]!;
    const secondRecord = pendingRecord(second, { projectId: other.id, projectName: other.name, stageId: other.stageId, endedAt: "2026-03-02T10:00:00.000Z" });
    await queue.writePendingSession(secondRecord, second.userId);
    expect(queued(double)).toEqual(stored);
    expect(await queue.readPendingSession(second.userId)).toEqual(secondRecord);
    expect(await queue.readPendingSession(first.userId)).toEqual(firstRecord);
    fetchSpy.mockRestore();
    expect(await queue.syncPendingSession(second.userId)).toEqual({ status: "synced-completed" });
    expect(times(await entriesOf(second.userId))).toEqual([["2026-03-02T08:00:00.000Z", "2026-03-02T10:00:00.000Z"]]);
    expect(double.storeFiles.get("queue.dat")).toEqual({ pending_timer_session: stored });

    // after a restart, the first profile finds its own session and books it once
    const after = await loadPage(restartedDouble(double));
    await signIn(after, first);
    expect(await after.queue.readPendingSession(first.userId)).toEqual(firstRecord);
    expect(await after.queue.syncPendingSession(first.userId)).toMatchObject({ status: "synced-running" });
    expect(times(await entriesOf(first.userId))).toEqual([["2026-03-02T08:00:00.000Z", null]]);
    expect(await entriesOf(second.userId)).toHaveLength(1);
    expect(after.double.storeFiles.get("queue.dat")).toEqual({});
  });

  it("reads and sends a queue file written before records carried a mark", async () => {
    const account = await createAccount();
    const page = await loadPage();
    const record = pendingRecord(account, { endedAt: "2026-03-02T08:30:00.000Z" });
    page.double.storeFiles.set("queue.dat", { pending_timer_session: { ...record } });
    await signIn(page, account);
    expect(await page.queue.readPendingSession(account.userId)).toEqual(record);
    expect(await page.queue.syncPendingSession(account.userId)).toEqual({ status: "synced-completed" });
    expect(times(await entriesOf(account.userId))).toEqual([["2026-03-02T08:00:00.000Z", "2026-03-02T08:30:00.000Z"]]);
  });

  describe("a queued session meeting an open entry of its profile never overlaps it", () => {
    const cases: { name: string; open: string; session: Partial<PendingTimerSession>; status: string; booked: [string, string | null][] }[] = [
      {
        name: "a running session ends the open entry at its own start",
        open: "2026-03-02T07:00:00.000Z",
        session: {},
        status: "synced-running",
        booked: [
          ["2026-03-02T07:00:00.000Z", "2026-03-02T08:00:00.000Z"],
          ["2026-03-02T08:00:00.000Z", null],
        ],
      },
      {
        name: "a finished session ends the open entry at its own start",
        open: "2026-03-02T07:00:00.000Z",
        session: { endedAt: "2026-03-02T08:30:00.000Z" },
        status: "synced-completed",
        booked: [
          ["2026-03-02T07:00:00.000Z", "2026-03-02T08:00:00.000Z"],
          ["2026-03-02T08:00:00.000Z", "2026-03-02T08:30:00.000Z"],
        ],
      },
      {
        name: "a running session older than the open entry ends where that entry begins",
        open: "2026-03-02T09:00:00.000Z",
        session: {},
        status: "synced-completed",
        booked: [
          ["2026-03-02T08:00:00.000Z", "2026-03-02T09:00:00.000Z"],
          ["2026-03-02T09:00:00.000Z", null],
        ],
      },
      {
        name: "a finished session before the open entry leaves it running",
        open: "2026-03-02T09:00:00.000Z",
        session: { endedAt: "2026-03-02T08:30:00.000Z" },
        status: "synced-completed",
        booked: [
          ["2026-03-02T08:00:00.000Z", "2026-03-02T08:30:00.000Z"],
          ["2026-03-02T09:00:00.000Z", null],
        ],
      },
    ];
    it.each(cases)("$name", async ({ open, session, status, booked }) => {
      const account = await createAccount();
      const { queue, double } = await signedInPage(account);
      const device = await otherDevice(account);
      const { error } = await device
        .from("time_entries")
        .insert({ org_id: account.orgId, project_id: account.projects[1]!.id, profile_id: account.userId, started_at: open });
      expect(error).toBeNull();
      await queue.writePendingSession(pendingRecord(account, session), account.userId);
      expect((await queue.syncPendingSession(account.userId)).status).toBe(status);
      expect(times(await entriesOf(account.userId))).toEqual(booked);
      expect(queued(double)).toBeNull();
    });
  });

  it("a malformed record is set aside in the file with one console line, and the queue reads empty", async () => {
    const account = await createAccount();
    const { queue, double } = await signedInPage(account);
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const malformed: unknown[] = ["garbage", 42, ["g"], {}, { ...pendingRecord(account), startedAt: "ontem" }, { ...pendingRecord(account), stageId: 7 }];
    const store = await queue.loadQueueStore();
    for (const value of malformed) {
      await store.set("pending_timer_session", value);
      expect(await queue.readPendingSession(account.userId)).toBeNull();
      expect(await queue.syncPendingSession(account.userId)).toEqual({ status: "none" });
    }
    expect(warn).toHaveBeenCalledTimes(malformed.length);
    expect(double.storeFiles.get("queue.dat")).toEqual({
      set_aside_timer_sessions: malformed.map((value) => ({ key: "pending_timer_session", value, setAsideAt: expect.any(String) })),
    });
    expect(await entriesOf(account.userId)).toEqual([]);
  });

  it("a record without its end is a running session for the sync as for the reader", async () => {
    const account = await createAccount();
    const { queue, double } = await signedInPage(account);
    const withoutEnd: Partial<PendingTimerSession> = pendingRecord(account);
    delete withoutEnd.endedAt;
    double.storeFiles.set("queue.dat", { pending_timer_session: withoutEnd });
    expect(await queue.readPendingSession(account.userId)).toMatchObject({ endedAt: null });
    expect(await queue.syncPendingSession(account.userId)).toMatchObject({ status: "synced-running" });
    expect(times(await entriesOf(account.userId))).toEqual([["2026-03-02T08:00:00.000Z", null]]);
  });

  it("with the back end cut, the look-up of a marked record is sent once and the sync fails at once", async () => {
    const account = await createAccount();
    const { queue, double } = await signedInPage(account);
    await queue.writePendingSession(pendingRecord(account), account.userId);
    const fetchSpy = vi.spyOn(globalThis, "fetch");
    network().cut();
    expect(await queue.syncPendingSession(account.userId)).toEqual({ status: "failed" });
    expect(fetchSpy.mock.calls.map(([input]) => String(input).split("?")[0])).toEqual([`${network().url}/rest/v1/time_entries`]);
    network().restore();
    expect(await queue.syncPendingSession(account.userId)).toMatchObject({ status: "synced-running" });
    expect(queued(double)).toBeNull();
  });

  it("gives up on a back end that does not answer, and the next sync books the record once", async () => {
    const account = await createAccount();
    const { queue, double } = await signedInPage(account);
    await queue.writePendingSession(pendingRecord(account), account.userId);
    network().stall();
    let answered = false;
    const sync = queue.syncPendingSession(account.userId).finally(() => (answered = true));
    // queue writes meanwhile wait for the file only, not for the back end
    await eventually(() => network().waitingRequests.some((request) => request.includes("/rest/v1/time_entries")));
    await queue.writePendingSession(pendingRecord(account, { localId: crypto.randomUUID(), endedAt: "2026-03-02T09:00:00.000Z" }), account.userId);
    expect(answered).toBe(false);
    expect(await sync).toEqual({ status: "failed" });
    network().restore();
    expect(await queue.syncPendingSession(account.userId)).toEqual({ status: "synced-completed" });
    expect(times(await entriesOf(account.userId))).toEqual([["2026-03-02T08:00:00.000Z", "2026-03-02T09:00:00.000Z"]]);
    expect(queued(double)).toBeNull();
  });

  it("never sends again a record the back end took before the program was killed", async () => {
    const account = await createAccount();
    const before = await signedInPage(account);
    await before.queue.writePendingSession(pendingRecord(account, { endedAt: "2026-03-02T09:00:00.000Z" }), account.userId);
    // the program dies while the record is being removed
    before.double.handle("plugin:store|delete", () => new Promise(() => undefined));
    void before.queue.syncPendingSession(account.userId);
    await eventually(async () => (await entriesOf(account.userId)).length === 1);

    const after = await loadPage(restartedDouble(before.double));
    expect(queued(after.double)).not.toBeNull();
    const { data } = await after.backend.backendClient.auth.getSession();
    expect(data.session?.user.id).toBe(account.userId);
    expect(await after.queue.syncPendingSession(account.userId)).toEqual({ status: "synced-completed" });
    expect(await entriesOf(account.userId)).toHaveLength(1);
    expect(queued(after.double)).toBeNull();
  });

  it("a removal that is not saved answers failed and never leads to a second send", async () => {
    const account = await createAccount();
    const before = await signedInPage(account);
    const { queue, double } = before;
    await queue.writePendingSession(pendingRecord(account), account.userId);
    const save = double.handlerOf("plugin:store|save")!;
    let saves = 0;
    double.handle("plugin:store|save", (args) => {
      // the save of the removal fails
      if (++saves === 1) throw "disk full";
      return save(args);
    });
    expect(await queue.syncPendingSession(account.userId)).toEqual({ status: "failed" });
    expect(await queue.syncPendingSession(account.userId)).toEqual({ status: "none" });
    // the file on disk still holds the record, marked as the profile's
    const after = await loadPage(restartedDouble(double));
    const result = await after.queue.syncPendingSession(account.userId);
    const rows = await entriesOf(account.userId);
    expect(rows).toHaveLength(1);
    expect(result).toMatchObject({ status: "synced-running", entryId: rows[0]!.id });
  });
});
