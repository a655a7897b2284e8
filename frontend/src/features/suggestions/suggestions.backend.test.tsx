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
  otherDevice,
  signIn,
  type Account,
  type EntryRecord,
} from "../../testing/localBackend";

afterEach(async () => {
  cleanup();
  vi.restoreAllMocks();
  await closePages();
});

const T = Date.parse("2026-03-02T09:00:00.000Z");
const at = (seconds: number) => new Date(T + seconds * 1000).toISOString();

async function suggestionsPage(account: Account) {
  const page = await loadPage();
  await signIn(page, account);
  const suggestions = await import("./index");
  const hook = renderHook(
    () => {
      const timer = page.timer.useTimer(account.userId, account.orgId);
      return { timer, ...suggestions.useDocumentSuggestions(timer, account.userId, account.orgId) };
    },
    { wrapper: StrictMode },
  );
  await eventually(() => !hook.result.current.timer.loading);
  const current = () => hook.result.current;
  const send = (event: string, docTitle: string, seconds = 0) =>
    act(() => page.double.emit("vemra://revit-event", { event, doc_title: docTitle, doc_path: null, timestamp: at(seconds) }));
  /** Three minutes of activity on the document, sent again until the hook holds its project list. */
  const workOn = async (docTitle: string) => {
    await eventually(() => {
      send("doc-changed", docTitle, 0);
      send("doc-changed", docTitle, 180);
      if (current().suggestion?.docTitle === docTitle) return true;
      send("doc-closed", docTitle); // the record was made without a match: forget it
      return false;
    });
  };
  const startTimerOn = async (projectId: string) => {
    const projects = await page.projects.fetchProjects();
    act(() => current().timer.selectProject(projects.find((project) => project.id === projectId)!));
    await act(() => current().timer.start());
    expect(current().timer.mode).toBe("running");
  };
  return { page, current, send, workOn, startTimerOn };
}

const waitFor = (milliseconds: number) => new Promise((resolve) => setTimeout(resolve, milliseconds));

describe("document suggestions against the local back end", () => {
  it("accepting a switch ends the running entry and opens one on the suggested project's first active stage", async () => {
    const account = await createAccount();
    const [suggested, running] = account.projects as [Account["projects"][0], Account["projects"][0]];
    const { current, workOn, startTimerOn } = await suggestionsPage(account);
    await startTimerOn(running.id);
    await workOn(`${suggested.name}.rvt`);
    expect(current().suggestion).toMatchObject({ kind: "switch", project: { id: suggested.id } });

    act(() => {
      void current().acceptStart();
      void current().acceptStart();
    });
    await eventually(() => current().suggestion === null && current().timer.mode === "running");
    const rows = await entriesOf(account.userId);
    expect(rows.map((row) => [row.project_id, row.stage_id, row.ended_at === null, row.is_manual])).toEqual([
      [running.id, running.stageId, false, false],
      [suggested.id, suggested.stageId, true, false],
    ]);
    expect(current().timer.project).toMatchObject({ id: suggested.id });
  });

  it("accepting a retro suggestion books the span once, completed, on the first active stage in the back end's order", async () => {
    const account = await createAccount({ projects: [] });
    const db = adminClient();
    const { data: project } = await db
      .from("projects")
      .insert({ org_id: account.orgId, name: `Residência Serra Azul ${account.email}` })
      .select("id, name")
      .single<{ id: string; name: string }>();
    const { data: stages } = await db
      .from("project_stages")
      .insert([
        { project_id: project!.id, name: "Levantamento", status: "completed", position: 1 },
        { project_id: project!.id, name: "Projeto legal", status: "pending", position: 2 },
        { project_id: project!.id, name: "Executivo", status: "in_progress", position: 3 },
      ])
      .select("id, name");
    const firstActive = stages!.find((stage) => stage.name === "Projeto legal")!.id;
    const docTitle = `${project!.name}.rvt`;

    const { current, send, workOn, startTimerOn } = await suggestionsPage(account);
    await workOn(docTitle);
    act(() => current().dismiss());
    send("doc-closed", docTitle);
    // worked on while its project ran, then paused by hand, then closed
    await startTimerOn(project!.id);
    send("doc-changed", docTitle, 0);
    send("doc-changed", docTitle, 120);
    send("doc-changed", docTitle, 240);
    await act(() => current().timer.pause());
    send("doc-closed", docTitle);
    await eventually(() => current().suggestion);
    expect(current().suggestion).toEqual({
      kind: "retro",
      project: expect.objectContaining({ id: project!.id }),
      docTitle,
      startedAt: at(0),
      endedAt: at(240),
    });

    await act(() => Promise.all([current().acceptRetro(), current().acceptRetro()]).then(() => undefined));
    expect(current().suggestion).toBeNull();
    const booked = (await entriesOf(account.userId)).filter((row) => row.started_at.startsWith("2026-03-02"));
    expect(booked).toHaveLength(1);
    expect(booked[0]).toMatchObject({ project_id: project!.id, stage_id: firstActive, org_id: account.orgId, is_manual: false });
    expect([Date.parse(booked[0]!.started_at), Date.parse(booked[0]!.ended_at!)]).toEqual([T, T + 240_000]);
  });

  it("closing the document of the running project tells the time booked, also while the hidden panel's clock ticks once a minute", async () => {
    vi.spyOn(document, "visibilityState", "get").mockReturnValue("hidden");
    const account = await createAccount();
    const [project] = account.projects as [Account["projects"][0]];
    const docTitle = `${project.name}.rvt`;
    const { page, current, send, workOn } = await suggestionsPage(account);
    await workOn(docTitle);
    await act(() => current().acceptStart());
    expect(current().timer.mode).toBe("running");
    await waitFor(2_000);
    // away from a second's edge, so that the stop's own instant cannot cross one
    const startedAt = Date.parse(current().timer.startedAt!);
    await eventually(() => (Date.now() - startedAt) % 1_000 > 200 && (Date.now() - startedAt) % 1_000 < 800);
    send("doc-closed", docTitle);
    const saved = () => page.double.notices().filter((notice) => notice.title === "Apontamento salvo");
    await eventually(() => current().timer.mode === "idle" && saved().length > 0);

    const [entry] = await entriesOf(account.userId);
    const bookedMs = Date.parse(entry!.ended_at!) - Date.parse(entry!.started_at);
    expect(bookedMs).toBeGreaterThanOrEqual(2_000);
    const booked = page.timer.formatElapsed(bookedMs);
    expect(saved()).toEqual([{ title: "Apontamento salvo", body: `Você trabalhou ${booked} no projeto "${project.name}".` }]);
  });

  /** The time of the span that no entry covers, and whether two entries share time. */
  function coverage(entries: EntryRecord[], from: number, to: number) {
    const spans = entries.map((entry) => [Date.parse(entry.started_at), Date.parse(entry.ended_at!)] as const).sort((a, b) => a[0] - b[0]);
    let free = 0;
    let reached = from;
    let overlapping = false;
    let previousEnd = Number.NEGATIVE_INFINITY;
    for (const [start, end] of spans) {
      overlapping ||= start < previousEnd;
      previousEnd = Math.max(previousEnd, end);
      if (start > reached) free += Math.min(start, to) - reached;
      reached = Math.max(reached, end);
    }
    return { free: free + Math.max(0, to - reached), overlapping };
  }

  it.each([
    ["the timer's session and another project's entry leave more than three minutes: Registrar books only those", 150, true],
    ["the timer's session and another project's entry leave less than three minutes: no card", 300, false],
  ])("a document worked on while %s", async (_name, otherEntrySeconds, card) => {
    const account = await createAccount();
    const [timed, other] = account.projects as [Account["projects"][0], Account["projects"][0]];
    const docTitle = `${timed.name}.rvt`;
    const { page, current, send, workOn, startTimerOn } = await suggestionsPage(account);
    const changedAt = (time: number) =>
      act(() => page.double.emit("vemra://revit-event", { event: "doc-changed", doc_title: docTitle, doc_path: null, timestamp: new Date(time).toISOString() }));
    // once the hook holds its projects, a fresh record for the document
    await workOn(docTitle);
    act(() => current().dismiss());
    send("doc-closed", docTitle);

    const t0 = Date.now();
    const first = t0 - 400_000;
    const device = await otherDevice(account);
    const booked = await device.from("time_entries").insert({
      org_id: account.orgId,
      project_id: other.id,
      profile_id: account.userId,
      started_at: new Date(first).toISOString(),
      ended_at: new Date(first + otherEntrySeconds * 1000).toISOString(),
    });
    expect(booked.error).toBeNull();
    changedAt(first);
    await startTimerOn(timed.id);
    await waitFor(1_200);
    // worked on while its project runs: no suggestion, then paused and closed
    const last = Date.now();
    changedAt(last);
    await act(() => current().timer.pause());
    send("doc-closed", docTitle);

    if (!card) {
      await waitFor(1_000);
      expect(current().suggestion).toBeNull();
      return;
    }
    await eventually(() => current().suggestion?.kind === "retro");
    await act(() => current().acceptRetro());
    const entries = await entriesOf(account.userId);
    const inSpan = entries.filter((entry) => Date.parse(entry.started_at) >= first - 1);
    const { free, overlapping } = coverage(inSpan, first, last);
    expect(overlapping, "two entries of the profile share time").toBe(false);
    expect(free, "milliseconds of the span left unbooked").toBe(0);
    const timerSession = inSpan.find((entry) => Date.parse(entry.started_at) >= t0)!;
    const retro = inSpan.filter((entry) => entry.project_id === timed.id && entry !== timerSession);
    expect(retro.map((entry) => [Date.parse(entry.started_at), Date.parse(entry.ended_at!)])).toEqual([
      [first + otherEntrySeconds * 1000, Date.parse(timerSession.started_at)],
    ]);
  });
});
