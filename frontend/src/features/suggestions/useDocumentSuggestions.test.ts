import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installBridgeDouble, type BridgeDouble } from "../../platform/testing/bridgeDouble";
import { deferred } from "../../platform/testing/deferred";
import { useProjects, type ActiveProject } from "../projects";
import { STOP_FAILURE_TEXT } from "../timer";
import { casaNova, pausedOn, runningOn, valeVerde } from "./testing/fixtures";
import { timerFake, type FakeTimerState } from "./testing/timerFake";
import { useDocumentSuggestions } from "./useDocumentSuggestions";

const api = vi.hoisted(() => ({ fetchProjects: vi.fn(), insertCompletedEntry: vi.fn(), fetchOwnEntriesInSpan: vi.fn() }));
vi.mock("../projects/fetchProjects", () => ({ fetchProjects: api.fetchProjects }));
vi.mock("../../backend", () => ({ backendClient: {} }));
vi.mock("../records", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../records")>()),
  insertCompletedEntry: api.insertCompletedEntry,
  fetchOwnEntriesInSpan: api.fetchOwnEntriesInSpan,
}));

const CASA = "Casa Nova.rvt";
const VALE = "Vale Verde.rvt";

const T = Date.parse("2026-03-02T09:00:00.000Z");
const at = (seconds: number) => new Date(T + seconds * 1000).toISOString();

let bridge: BridgeDouble;

beforeEach(() => {
  vi.useFakeTimers({ now: new Date("2026-03-02T09:00:00.000Z") });
  bridge = installBridgeDouble();
  api.fetchProjects.mockReset().mockResolvedValue([casaNova, valeVerde]);
  api.insertCompletedEntry.mockReset().mockResolvedValue(undefined);
  api.fetchOwnEntriesInSpan.mockReset().mockResolvedValue([]);
});

afterEach(() => {
  // the two-minute loads share one timer across mounts: none may outlive its test's clock
  cleanup();
  vi.useRealTimers();
});

const flush = () => act(async () => void (await vi.advanceTimersByTimeAsync(0)));

async function mount(timer: Partial<FakeTimerState> = {}, ids: { profileId?: string; orgId?: string } = { profileId: "u1", orgId: "o1" }) {
  const fake = timerFake(timer);
  const hook = renderHook(() => {
    const timerObject = fake.useTimerFake();
    return { timer: timerObject, ...useDocumentSuggestions(timerObject, ids.profileId, ids.orgId) };
  });
  await flush();
  const send = async (payload: unknown) => {
    act(() => bridge.emit("vemra://revit-event", payload));
    await flush();
  };
  const changed = (docTitle: string, ...seconds: number[]) =>
    seconds.reduce(
      (previous, second) => previous.then(() => send({ event: "doc-changed", doc_title: docTitle, doc_path: null, timestamp: at(second) })),
      Promise.resolve(),
    );
  const closed = (docTitle: string) => send({ event: "doc-closed", doc_title: docTitle, doc_path: null, timestamp: at(0) });
  /** Runs an action to its end: its own renders are flushed by each act around it. */
  const run = async (action: () => Promise<void>) => {
    let done = false;
    await act(async () => {
      void action().finally(() => (done = true));
    });
    while (!done) await flush();
  };
  return { ...hook, fake, script: fake.script, send, changed, closed, run, current: () => hook.result.current };
}

const every15s = (from: number, to: number) => Array.from({ length: (to - from) / 15 + 1 }, (_, i) => from + i * 15);
const trayIcons = () => bridge.callsOf("set_tray_icon").map((call) => call.args.state);
const panelShows = () => bridge.callsOf("show_panel").length;

describe("document suggestions: when one is made", () => {
  it("the event stamped T + 180 s, the 13th of a 15-second run, makes the start suggestion; the 12 before it do not", async () => {
    const page = await mount();
    await page.changed(CASA, ...every15s(0, 165));
    expect(page.current().suggestion).toBeNull();
    await page.changed(CASA, 180);
    expect(page.current().suggestion).toEqual({ kind: "start", project: casaNova, docTitle: CASA });
    expect(trayIcons()).toEqual(["notifications"]);
    expect(panelShows()).toBe(1);
    expect(bridge.notices()).toEqual([
      { title: "Parece que você começou a trabalhar", body: "Iniciar apontamento de horas em \"Casa Nova\"?" },
    ]);
  });

  it.each<[string, number[], boolean]>([
    ["stamps 180 s apart arriving at once", [0, 180], true],
    ["stamps 179.999 s apart", [0, 179.999], false],
    ["the span runs from the first stamp, not the lowest", [30, 0, 200], false],
  ])("the span is measured between the events' own stamps: %s", async (_name, seconds, suggests) => {
    const page = await mount();
    await page.changed(CASA, ...seconds);
    expect(page.current().suggestion?.kind ?? null).toBe(suggests ? "start" : null);
  });

  it("the arrival time does not count: stamps 100 s apart arriving 10 minutes apart make nothing", async () => {
    const page = await mount();
    await page.changed(CASA, 0);
    await act(() => vi.advanceTimersByTimeAsync(600_000));
    await page.changed(CASA, 100);
    expect(page.current().suggestion).toBeNull();
  });

  it.each<[string, "start" | "switch" | null, Partial<FakeTimerState>]>([
    ["idle", "start", {}],
    ["paused on the matched project", "start", pausedOn(casaNova)],
    ["paused on another project", "start", pausedOn(valeVerde)],
    ["running another project", "switch", runningOn(valeVerde)],
    ["running the matched project", null, runningOn(casaNova)],
  ])("a timer %s gives %s", async (_name, kind, timer) => {
    const page = await mount(timer);
    await page.changed(CASA, 0, 180);
    expect(page.current().suggestion?.kind ?? null).toBe(kind);
    expect(bridge.notices()).toHaveLength(kind ? 1 : 0);
    expect(trayIcons()).toEqual(kind ? ["notifications"] : []);
  });

  it("a switch suggestion raises its own notice", async () => {
    const page = await mount(runningOn(valeVerde));
    await page.changed(CASA, 0, 180);
    expect(bridge.notices()).toEqual([{ title: "Parece que você mudou de projeto", body: "Trocar o apontamento pra \"Casa Nova\"?" }]);
  });

  it.each<[string, unknown[]]>([
    ["a stamp without a zone", ["2026-03-02T09:00:00.000", at(180)]],
    ["a stamp in another form", ["Mon, 02 Mar 2026 09:00:00 GMT", at(180)]],
    ["a number", [T, at(180)]],
    ["an impossible date", ["2026-02-30T09:00:00.000Z", at(180)]],
    ["a first stamp that cannot be read, however long the work goes on", ["agora", at(180), at(900)]],
  ])("an unreadable first time stamp means no suggestion: %s", async (_name, stamps) => {
    const page = await mount();
    for (const timestamp of stamps) await page.send({ event: "doc-changed", doc_title: CASA, doc_path: null, timestamp });
    expect(page.current().suggestion).toBeNull();
  });

  it.each<[string, string, string]>([
    ["an offset", "2026-03-02T06:00:00-03:00", "2026-03-02T09:03:00.000Z"],
    ["lower-case letters and a fraction cut to milliseconds", "2026-03-02t09:00:00.0009z", "2026-03-02T09:03:00.000Z"],
  ])("an RFC 3339 stamp with %s is read as its moment", async (_name, first, last) => {
    const page = await mount();
    await page.send({ event: "doc-changed", doc_title: CASA, doc_path: null, timestamp: first });
    await page.send({ event: "doc-changed", doc_title: CASA, doc_path: null, timestamp: last });
    expect(page.current().suggestion?.kind).toBe("start");
  });

  it("an unreadable latest stamp is replaced by the next readable one", async () => {
    const page = await mount();
    await page.changed(CASA, 0);
    await page.send({ event: "doc-changed", doc_title: CASA, doc_path: null, timestamp: "depois" });
    expect(page.current().suggestion).toBeNull();
    await page.changed(CASA, 180);
    expect(page.current().suggestion?.kind).toBe("start");
  });

  it.each<[string, unknown]>([
    ["no payload", null],
    ["a text payload", "Casa Nova.rvt"],
    ["a title that is not text", { event: "doc-changed", doc_title: 12, timestamp: at(0) }],
  ])("an event with %s is ignored", async (_name, payload) => {
    const page = await mount();
    await page.send(payload);
    await page.changed(CASA, 180);
    expect(page.current().suggestion).toBeNull();
  });

  it("titles are compared exactly: another case is another document", async () => {
    const page = await mount();
    await page.changed(CASA, 0);
    await page.changed(CASA.toUpperCase(), 180);
    expect(page.current().suggestion).toBeNull();
  });
});

describe("document suggestions: the match of a record", () => {
  it("a document seen before the first project list keeps no match until it closes; seen again, it matches", async () => {
    const list = deferred<ActiveProject[]>();
    api.fetchProjects.mockReturnValueOnce(list.promise);
    const page = await mount();
    await page.changed(CASA, 0);
    await act(async () => list.resolve([casaNova]));
    await page.changed(CASA, 180, 400);
    expect(page.current().suggestion).toBeNull();
    await page.closed(CASA);
    expect(page.current().suggestion).toBeNull();
    await page.changed(CASA, 500, 680);
    expect(page.current().suggestion).toMatchObject({ kind: "start", project: casaNova });
  });

  it("a doc-opened fixes the match but does not start the span", async () => {
    const list = deferred<ActiveProject[]>();
    api.fetchProjects.mockReturnValueOnce(list.promise);
    const page = await mount();
    await page.send({ event: "doc-opened", doc_title: VALE, doc_path: "C:\\Projetos\\Vale Verde.rvt", timestamp: at(-600) });
    await act(async () => list.resolve([valeVerde]));
    await page.changed(VALE, 0, 180);
    expect(page.current().suggestion).toBeNull();

    const opened = await mount();
    await opened.send({ event: "doc-opened", doc_title: VALE, doc_path: null, timestamp: at(-600) });
    await opened.changed(VALE, 0, 165);
    expect(opened.current().suggestion).toBeNull();
    await opened.changed(VALE, 180);
    expect(opened.current().suggestion?.kind).toBe("start");
  });

  it("an event of an unknown kind creates the record and fixes its match, nothing more", async () => {
    const list = deferred<ActiveProject[]>();
    api.fetchProjects.mockReturnValueOnce(list.promise);
    const page = await mount();
    await page.send({ event: "doc-saved", doc_title: CASA, doc_path: null, timestamp: at(0) });
    await act(async () => list.resolve([casaNova]));
    await page.changed(CASA, 0, 180);
    expect(page.current().suggestion).toBeNull();
  });

  it("this list and the timer card's, loaded on the same tick, make one read between them", async () => {
    // a read takes its time: the two periods fire a few milliseconds apart
    api.fetchProjects.mockImplementation(() => new Promise((resolve) => setTimeout(() => resolve([casaNova]), 50)));
    const fake = timerFake({});
    renderHook(() => {
      useProjects(true);
      return useDocumentSuggestions(fake.useTimerFake(), "u1", "o1");
    });
    await act(() => vi.advanceTimersByTimeAsync(100));
    expect(api.fetchProjects).toHaveBeenCalledTimes(1);
    await act(() => vi.advanceTimersByTimeAsync(120_000));
    expect(api.fetchProjects).toHaveBeenCalledTimes(2);
  });

  it("the timer card's list, opened later, reloads on the same two-minute tick as this one", async () => {
    const fake = timerFake({});
    renderHook(() => useDocumentSuggestions(fake.useTimerFake(), "u1", "o1"));
    await act(() => vi.advanceTimersByTimeAsync(30_000));
    renderHook(() => useProjects(true));
    await flush();
    expect(api.fetchProjects).toHaveBeenCalledTimes(2);
    await act(() => vi.advanceTimersByTimeAsync(90_000));
    expect(api.fetchProjects).toHaveBeenCalledTimes(3);
    await act(() => vi.advanceTimersByTimeAsync(119_999));
    expect(api.fetchProjects).toHaveBeenCalledTimes(3);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(api.fetchProjects).toHaveBeenCalledTimes(4);
  });

  it("the list loads at once and every 120 s; a failed load keeps the list", async () => {
    const page = await mount();
    expect(api.fetchProjects).toHaveBeenCalledTimes(1);
    api.fetchProjects.mockRejectedValueOnce(new TypeError("fetch failed"));
    await act(() => vi.advanceTimersByTimeAsync(120_000));
    expect(api.fetchProjects).toHaveBeenCalledTimes(2);
    await page.changed(CASA, 0, 180);
    expect(page.current().suggestion?.project).toBe(casaNova);
    api.fetchProjects.mockResolvedValueOnce([]);
    await act(() => vi.advanceTimersByTimeAsync(120_000));
    await page.changed(VALE, 0, 180);
    expect(page.current().suggestion?.docTitle).toBe(CASA);
  });

  it("a suggestion books to the stages its record was matched with, even after the list changed", async () => {
    const page = await mount();
    await page.changed(VALE, 0);
    api.fetchProjects.mockResolvedValue([{ ...valeVerde, stages: [valeVerde.stages[1]!] }]);
    await act(() => vi.advanceTimersByTimeAsync(120_000));
    await page.changed(VALE, 180);
    await page.run(() => page.current().acceptStart());
    expect(page.current().timer.project).toEqual({ id: "p2", name: "Vale Verde", stageId: "s2" });
  });

  it("ends its listener and its project loads with the hook", async () => {
    const page = await mount();
    expect(bridge.listenerCount("vemra://revit-event")).toBe(1);
    page.unmount();
    await flush();
    expect(bridge.listenerCount("vemra://revit-event")).toBe(0);
    await act(() => vi.advanceTimersByTimeAsync(600_000));
    expect(api.fetchProjects).toHaveBeenCalledTimes(1);
  });
});

describe("document suggestions: a document closing", () => {
  it.each<[string, "stopped" | "refused", FakeTimerState["mode"]]>([
    ["the stop succeeds", "stopped", "idle"],
    ["the back end refuses the stop", "refused", "running"],
  ])("while its project runs, the entry is finalised and the notice carries the time elapsed at the stop: %s", async (_name, stop, mode) => {
    const page = await mount(runningOn(casaNova));
    page.script.stop = stop;
    await page.changed(CASA, 0, 15);
    // the timer has not rendered since 09:00, as while the panel is hidden
    vi.setSystemTime(T + 47_000);
    await page.closed(CASA);
    expect(page.script.calls).toEqual(["finalize"]);
    expect(page.current().timer.mode).toBe(mode);
    expect(bridge.notices()).toEqual([{ title: "Apontamento salvo", body: "Você trabalhou 01:02:50 no projeto \"Casa Nova\"." }]);
    // the record went: the same name starts a span of its own
    page.script.stop = "stopped";
    await act(() => page.current().timer.pause());
    await page.changed(CASA, 100, 279);
    expect(page.current().suggestion).toBeNull();
  });

  it("a finalize that cannot write the queue raises no notice and keeps the record", async () => {
    const page = await mount(runningOn(casaNova));
    page.script.stop = "queue-fails";
    await page.changed(CASA, 0);
    await page.closed(CASA);
    expect(bridge.notices()).toEqual([]);
    page.script.stop = "stopped";
    await act(() => page.current().timer.pause());
    await page.changed(CASA, 180);
    expect(page.current().suggestion?.kind).toBe("start");
  });

  it.each<[string, string[]]>([
    ["a name never seen", []],
    ["the other document of the same project", ["Casa Nova - Anexo.rvt"]],
  ])("closing %s while its project runs finalises the entry too", async (_name, seen) => {
    const page = await mount(runningOn(casaNova));
    for (const title of seen) await page.changed(title, 0);
    await page.closed(seen[0] ?? "Casa Nova.skp");
    expect(page.script.calls).toEqual(["finalize"]);
    expect(bridge.notices().map((notice) => notice.title)).toEqual(["Apontamento salvo"]);
  });

  // The user's own entries in the span, in seconds from 09:00 (null: still open), and what is free of them.
  const ownEntries = (...spans: [number, number | null][]) =>
    spans.map(([from, to]) => ({ started_at: at(from), ended_at: to === null ? null : at(to) }));
  it.each<[string, number[], ReturnType<typeof ownEntries>, [number, number][]]>([
    ["no entry of the user covers the span", [0, 100, 200], [], [[0, 200]]],
    ["the timer's own session of the project covered it all", [0, 100, 200], ownEntries([-3723, 200]), []],
    ["entries of this and another project leave 180 s", [0, 100, 200], ownEntries([-10, 10], [20, 30]), [[10, 20], [30, 200]]],
    ["entries leave 179 s", [0, 100, 200], ownEntries([-10, 10], [20, 31]), []],
    ["an open entry covers it from 150 s on", [0, 100, 200], ownEntries([150, null]), []],
    ["a gap under a second between two entries is left out", [0, 400], ownEntries([0, 100], [100.5, 120]), [[120, 400]]],
  ])("a document worked on, then closed untimed: %s", async (_name, seconds, entries, free) => {
    api.fetchOwnEntriesInSpan.mockResolvedValue(entries);
    const page = await mount(runningOn(casaNova));
    await page.changed(CASA, ...seconds);
    await act(() => page.current().timer.pause());
    await page.closed(CASA);
    const last = seconds.at(-1)!;
    expect(api.fetchOwnEntriesInSpan).toHaveBeenCalledWith("u1", at(0), at(last));
    if (free.length === 0) {
      expect(page.current().suggestion).toBeNull();
      expect(trayIcons()).toEqual([]);
      return;
    }
    expect(page.current().suggestion).toEqual({ kind: "retro", project: casaNova, docTitle: CASA, startedAt: at(0), endedAt: at(last) });
    expect(trayIcons()).toEqual(["notifications"]);
    expect(panelShows()).toBe(1);
    expect(bridge.notices()).toEqual([]);
    await page.run(() => page.current().acceptRetro());
    expect(api.insertCompletedEntry.mock.calls.map(([entry]) => [entry.startedAt, entry.endedAt])).toEqual(
      free.map(([from, to]) => [at(from), at(to)]),
    );
  });

  it("no retro card when the user's entries cannot be read", async () => {
    api.fetchOwnEntriesInSpan.mockRejectedValue(new TypeError("fetch failed"));
    const page = await mount(runningOn(casaNova));
    await page.changed(CASA, 0, 100, 200);
    await act(() => page.current().timer.pause());
    await page.closed(CASA);
    expect(page.current().suggestion).toBeNull();
  });

  it.each<[string, Partial<FakeTimerState>, number[]]>([
    ["the start suggestion was made", {}, [0, 180]],
    ["the switch suggestion was made", runningOn(valeVerde), [0, 180]],
    ["the span is short by a millisecond", pausedOn(casaNova), [0, 179.999]],
    ["a later stamp lowered the span", runningOn(casaNova), [0, 200, 150]],
    ["the document matches no project", {}, []],
  ])("no retro suggestion when %s", async (_name, timer, seconds) => {
    const page = await mount(timer);
    await page.changed(seconds.length ? CASA : "Planta.rvt", ...(seconds.length ? seconds : [0, 400]));
    if (page.current().timer.mode === "running" && page.current().timer.project?.id === "p1") {
      await act(() => page.current().timer.pause());
    }
    const before = page.current().suggestion;
    await page.closed(seconds.length ? CASA : "Planta.rvt");
    expect(page.current().suggestion).toBe(before);
  });
});

describe("document suggestions: dismiss and snooze", () => {
  it("after dismiss the document gets no suggestion of any kind until it closes", async () => {
    const page = await mount();
    await page.changed(CASA, 0, 180);
    act(() => page.current().dismiss());
    expect(page.current().suggestion).toBeNull();
    await page.changed(CASA, 600, 900);
    await page.closed(CASA);
    expect(page.current().suggestion).toBeNull();
    await page.changed(CASA, 1000, 1180);
    expect(page.current().suggestion?.kind).toBe("start");
  });

  it("after snooze the next suggestion needs 180 s more from the latest activity", async () => {
    const page = await mount();
    await page.changed(CASA, 0, 200);
    act(() => page.current().snooze());
    expect(page.current().suggestion).toBeNull();
    await page.changed(CASA, 379);
    expect(page.current().suggestion).toBeNull();
    await page.changed(CASA, 380);
    expect(page.current().suggestion?.kind).toBe("start");
    expect(bridge.notices()).toHaveLength(2);
  });

  it("a suggestion replaced by another keeps its document marked: no further suggestion and no retro", async () => {
    const page = await mount();
    await page.changed(CASA, 0, 180);
    await page.changed(VALE, 0, 180);
    expect(page.current().suggestion?.docTitle).toBe(VALE);
    act(() => page.current().snooze());
    await page.changed(CASA, 600);
    await page.closed(CASA);
    expect(page.current().suggestion).toBeNull();
  });

  it("dismissing a retro suggestion marks only a record made since for the same name", async () => {
    const page = await mount(runningOn(casaNova));
    await page.changed(CASA, 0, 200);
    await act(() => page.current().timer.pause());
    await page.closed(CASA);
    await page.changed(CASA, 300);
    act(() => page.current().dismiss());
    await page.changed(CASA, 480);
    expect(page.current().suggestion).toBeNull();
  });
});

describe("document suggestions: accepting", () => {
  it.each<[string, Partial<FakeTimerState>, string[]]>([
    ["a start suggestion selects and starts the project", {}, ["select p1", "start"]],
    ["a switch suggestion pauses the running entry first", runningOn(valeVerde), ["pause", "select p1", "start"]],
  ])("%s", async (_name, timer, calls) => {
    const page = await mount(timer);
    await page.changed(CASA, 0, 180);
    await page.run(() => page.current().acceptStart());
    expect(page.script.calls).toEqual(calls);
    expect(page.current().timer).toMatchObject({ mode: "running", project: { id: "p1", stageId: "s1" } });
    expect(page.current().suggestion).toBeNull();
  });

  it("accepting while the timer runs the suggested project itself ends that entry and starts a new one", async () => {
    const page = await mount();
    await page.changed(CASA, 0, 180);
    act(() => page.current().timer.selectProject(casaNova));
    await act(() => page.current().timer.start());
    page.script.calls.length = 0;
    await page.run(() => page.current().acceptStart());
    expect(page.script.calls).toEqual(["pause", "select p1", "start"]);
  });

  it.each<[string, "refused" | "queue-fails"]>([
    ["the back end refuses the pause", "refused"],
    ["the pause cannot write the queue", "queue-fails"],
  ])("a switch ends before selecting or starting when %s, and the suggestion stays", async (_name, stop) => {
    const page = await mount(runningOn(valeVerde));
    page.script.stop = stop;
    await page.changed(CASA, 0, 180);
    await page.run(() => page.current().acceptStart());
    expect(page.script.calls).toEqual(["pause"]);
    expect(page.current().timer).toMatchObject({ mode: "running", project: { id: "p2" } });
    expect(page.current().suggestion?.kind).toBe("switch");
    if (stop === "refused") expect(page.current().timer.error).toBe(STOP_FAILURE_TEXT);
  });

  it("a start that cannot write the queue leaves the suggestion on show", async () => {
    const page = await mount();
    page.script.startFails = true;
    await page.changed(CASA, 0, 180);
    await page.run(() => page.current().acceptStart());
    expect(page.current().suggestion?.kind).toBe("start");
  });

  it("with a session waiting in the queue the project ends up selected and paused, and the card goes", async () => {
    const page = await mount({ hasPendingSync: true });
    await page.changed(CASA, 0, 180);
    await page.run(() => page.current().acceptStart());
    expect(page.current().timer).toMatchObject({ mode: "paused", project: { id: "p1" } });
    expect(page.current().suggestion).toBeNull();
  });

  it("a double press of a switch pauses, selects and starts once", async () => {
    const page = await mount(runningOn(valeVerde));
    await page.changed(CASA, 0, 180);
    const hold = deferred();
    page.script.hold = hold.promise;
    let first!: Promise<void>;
    act(() => {
      first = page.current().acceptStart();
      void page.current().acceptStart();
    });
    page.script.hold = null;
    hold.resolve();
    await page.run(() => first);
    expect(page.script.calls).toEqual(["pause", "select p1", "start"]);
  });

  it("acceptRetro does nothing for a start suggestion, acceptStart nothing for a retro one", async () => {
    const page = await mount(runningOn(casaNova));
    await page.changed(VALE, 0, 180);
    await page.run(() => page.current().acceptRetro());
    expect(api.insertCompletedEntry).not.toHaveBeenCalled();
    expect(page.current().suggestion?.kind).toBe("switch");
    await page.changed(CASA, 0, 180);
    await act(() => page.current().timer.pause());
    await page.closed(CASA);
    page.script.calls.length = 0;
    await page.run(() => page.current().acceptStart());
    expect(page.script.calls).toEqual([]);
    expect(page.current().suggestion?.kind).toBe("retro");
  });
});

describe("document suggestions: booking a span retroactively", () => {
  const ownEntriesSince = () => [{ started_at: at(-30), ended_at: at(60) }];
  async function retroPage(ids?: { profileId?: string; orgId?: string }) {
    const page = await mount(runningOn(valeVerde), ids);
    await page.changed(VALE, 0, 240);
    await act(() => page.current().timer.pause());
    await page.closed(VALE);
    return page;
  }

  it("books the span once on the project's first active stage, also on a double press", async () => {
    const page = await retroPage();
    expect(page.current().suggestion?.kind).toBe("retro");
    await page.run(() => Promise.all([page.current().acceptRetro(), page.current().acceptRetro()]).then(() => undefined));
    expect(api.insertCompletedEntry).toHaveBeenCalledTimes(1);
    expect(api.insertCompletedEntry).toHaveBeenCalledWith({
      orgId: "o1",
      projectId: "p2",
      stageId: "s2",
      profileId: "u1",
      startedAt: "2026-03-02T09:00:00.000Z",
      endedAt: "2026-03-02T09:04:00.000Z",
    });
    expect(page.current().suggestion).toBeNull();
  });

  it("does nothing before the organisation is known; the card stays", async () => {
    const page = await retroPage({ profileId: "u1" });
    await page.run(() => page.current().acceptRetro());
    expect(api.insertCompletedEntry).not.toHaveBeenCalled();
    expect(page.current().suggestion?.kind).toBe("retro");
  });

  it("makes no card before the profile is known: whose entries cover the span cannot be read", async () => {
    const page = await retroPage({ orgId: "o1" });
    expect(page.current().suggestion).toBeNull();
    expect(api.fetchOwnEntriesInSpan).not.toHaveBeenCalled();
  });

  it.each<[string, () => void, [string, string][]]>([
    ["what was booked since the card came is left out", () => api.fetchOwnEntriesInSpan.mockResolvedValue(ownEntriesSince()), [[at(60), at(240)]]],
    ["entries that cannot be read book nothing", () => api.fetchOwnEntriesInSpan.mockRejectedValue(new TypeError("fetch failed")), []],
  ])("Registrar reads the entries again: %s, and the card goes", async (_name, change, booked) => {
    const page = await retroPage();
    change();
    await page.run(() => page.current().acceptRetro());
    expect(api.insertCompletedEntry.mock.calls.map(([entry]) => [entry.startedAt, entry.endedAt])).toEqual(booked);
    expect(page.current().suggestion).toBeNull();
  });

  it("a failed insert is dropped with the card", async () => {
    api.insertCompletedEntry.mockRejectedValue(new TypeError("fetch failed"));
    const page = await retroPage();
    await page.run(() => page.current().acceptRetro());
    expect(api.insertCompletedEntry).toHaveBeenCalledTimes(1);
    expect(page.current().suggestion).toBeNull();
  });

  it("a suggestion made while the insert runs stays on show", async () => {
    const insert = deferred();
    api.insertCompletedEntry.mockReturnValue(insert.promise);
    const page = await retroPage();
    let booking!: Promise<void>;
    act(() => void (booking = page.current().acceptRetro()));
    await page.changed(CASA, 0, 180);
    insert.resolve();
    await page.run(() => booking);
    expect(page.current().suggestion).toMatchObject({ kind: "start", docTitle: CASA });
  });
});
