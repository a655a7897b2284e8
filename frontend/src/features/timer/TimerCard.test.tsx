import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { deferred } from "../../platform/testing/deferred";
import type { ActiveProject } from "../projects";
import { PENDING_SYNC_OFFLINE_TEXT, PENDING_SYNC_ONLINE_TEXT, RUNNING_UNCHECKED_TEXT, TimerCard } from "./TimerCard";
import { activeProject, fakeTimer } from "./testing/fixtures";
import { STOP_FAILURE_TEXT } from "./useTimer";

const loads = vi.hoisted(() => ({ fetchProjects: vi.fn() }));
vi.mock("../projects/fetchProjects", () => loads);
// the card reaches the back end only through the project list
vi.mock("../../backend", () => ({ backendClient: {} }));

const casaAzul = activeProject("Casa Azul", "Silva");
const chale = activeProject("Chalé Aurora");

const settle = () => act(async () => {});
const pickerButton = () => screen.getByRole("button", { name: "Selecionar projeto…" });
const listed = () =>
  screen
    .queryAllByRole("button")
    .filter((button) => button !== screen.queryByRole("button", { name: "Selecionar projeto…" }))
    .map((button) => button.textContent);
const HINT = "Ou trabalhe no Revit por uns minutos — o Tandem sugere sozinho.";

let online = true;

beforeEach(() => {
  loads.fetchProjects.mockReset();
  loads.fetchProjects.mockResolvedValue([casaAzul, chale]);
  online = true;
  vi.spyOn(navigator, "onLine", "get").mockImplementation(() => online);
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

async function renderIdle(timer = fakeTimer()) {
  const view = render(<TimerCard timer={timer} />);
  await settle();
  return { ...view, timer };
}

describe("TimerCard while idle", () => {
  it("shows the loading text during the first load, then the picker, with the hint below", async () => {
    const first = deferred<ActiveProject[]>();
    loads.fetchProjects.mockReturnValueOnce(first.promise);
    render(<TimerCard timer={fakeTimer()} />);
    expect(screen.getByText("Cronômetro")).toBeTruthy();
    expect(screen.getByText("Carregando projetos…")).toBeTruthy();
    expect(screen.getByText(HINT)).toBeTruthy();
    first.resolve([chale]);
    await settle();
    expect(screen.queryByText("Carregando projetos…")).toBeNull();
    expect(pickerButton()).toBeTruthy();
    expect(screen.getByText(HINT)).toBeTruthy();
  });

  it.each([
    { case: "no project has an active stage", answer: () => Promise.resolve([]) },
    { case: "the first load fails", answer: () => Promise.reject(new Error("offline")) },
  ])("shows the empty text when $case", async ({ answer }) => {
    loads.fetchProjects.mockImplementation(answer);
    await renderIdle();
    expect(screen.getByText("Nenhum projeto com etapa em andamento pra apontar.")).toBeTruthy();
    expect(screen.getByText(HINT)).toBeTruthy();
    expect(screen.queryByRole("button")).toBeNull();
  });

  it.each([
    { client: "Silva", label: "Silva — Casa Azul" },
    { client: null, label: "Casa Azul" },
    { client: "", label: "Casa Azul" },
  ])("lists a project with the client $client as $label", async ({ client, label }) => {
    loads.fetchProjects.mockResolvedValue([activeProject("Casa Azul", client)]);
    await renderIdle();
    fireEvent.click(pickerButton());
    await settle();
    expect(listed()).toEqual([label]);
  });

  it("opens with a reload, lists the projects in order, and a second press closes without one", async () => {
    await renderIdle();
    expect(listed()).toEqual([]);
    fireEvent.click(pickerButton());
    expect(screen.getByText("Carregando projetos…")).toBeTruthy();
    await settle();
    expect(loads.fetchProjects).toHaveBeenCalledTimes(2);
    expect(listed()).toEqual(["Silva — Casa Azul", "Chalé Aurora"]);
    fireEvent.click(pickerButton());
    await settle();
    expect(listed()).toEqual([]);
    expect(loads.fetchProjects).toHaveBeenCalledTimes(2);
  });

  it("selects the chosen project and closes the list", async () => {
    const { timer } = await renderIdle();
    fireEvent.click(pickerButton());
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "Chalé Aurora" }));
    expect(timer.selectProject).toHaveBeenCalledWith(chale);
    expect(listed()).toEqual([]);
  });

  it.each([
    { case: "a press on the page outside the picker", target: () => document.body, closes: true },
    { case: "a press on the hint", target: () => screen.getByText(HINT), closes: true },
    { case: "a press on the picker button", target: pickerButton, closes: false },
    { case: "a press on a listed project", target: () => screen.getByRole("button", { name: "Chalé Aurora" }), closes: false },
  ])("$case closes the open list: $closes", async ({ target, closes }) => {
    const { timer } = await renderIdle();
    fireEvent.click(pickerButton());
    await settle();
    fireEvent.mouseDown(target());
    expect(listed()).toEqual(closes ? [] : ["Silva — Casa Azul", "Chalé Aurora"]);
    expect(timer.selectProject).not.toHaveBeenCalled();
  });

  it("keeps the list open through an outside press while the loading text stands in", async () => {
    await renderIdle();
    const reload = deferred<ActiveProject[]>();
    loads.fetchProjects.mockReturnValueOnce(reload.promise);
    fireEvent.click(pickerButton());
    fireEvent.mouseDown(document.body);
    reload.resolve([chale]);
    await settle();
    expect(listed()).toEqual(["Chalé Aurora"]);
  });

  it("brings the list back open when the timer returns to idle, and reads no projects meanwhile", async () => {
    const { rerender } = await renderIdle();
    fireEvent.click(pickerButton());
    await settle();
    const running = fakeTimer({ mode: "running", project: { id: "x", name: "Outro", stageId: null } });
    rerender(<TimerCard timer={running} />);
    fireEvent.mouseDown(document.body);
    await settle();
    expect(loads.fetchProjects).toHaveBeenCalledTimes(2);
    rerender(<TimerCard timer={fakeTimer()} />);
    await settle();
    expect(loads.fetchProjects).toHaveBeenCalledTimes(3);
    expect(listed()).toEqual(["Silva — Casa Azul", "Chalé Aurora"]);
  });
});

describe("TimerCard with a project", () => {
  const project = { id: "p1", name: "Casa Azul", stageId: "s1" };
  const texts = () => [...document.querySelectorAll("p")].map((line) => line.textContent);
  const buttons = () => screen.getAllByRole("button").map((button) => [button.textContent, (button as HTMLButtonElement).disabled]);

  // the buttons as shown, each with whether it is disabled
  const PAUSE = [["Pausar", false], ["Finalizar", false]] as const;
  const RESUME = [["Retomar", false], ["Finalizar", false]] as const;
  const RESUME_REFUSED = [["Retomar", true], ["Finalizar", false]] as const;
  const QUEUED = { hasPendingSync: true } as const;

  it.each([
    { case: "running", timer: { mode: "running" }, online: true, notes: [], buttons: PAUSE },
    { case: "paused", timer: { mode: "paused" }, online: true, notes: [], buttons: RESUME },
    { case: "running offline with a queued session", timer: { mode: "running", ...QUEUED }, online: false, notes: [PENDING_SYNC_OFFLINE_TEXT], buttons: PAUSE },
    { case: "running online with a queued session", timer: { mode: "running", ...QUEUED }, online: true, notes: [PENDING_SYNC_ONLINE_TEXT], buttons: PAUSE },
    { case: "paused with a session waiting for its sync", timer: { mode: "paused", ...QUEUED }, online: true, notes: [PENDING_SYNC_ONLINE_TEXT], buttons: RESUME_REFUSED },
    {
      case: "paused while the restored session's first sync is under way",
      timer: { mode: "paused", ...QUEUED, pendingSyncShown: false },
      online: true,
      notes: [],
      buttons: RESUME_REFUSED,
    },
    { case: "paused without knowing whether an entry is open", timer: { mode: "paused", runningEntryUnchecked: true }, online: false, notes: [RUNNING_UNCHECKED_TEXT], buttons: RESUME },
    { case: "running after a failed stop", timer: { mode: "running", error: STOP_FAILURE_TEXT }, online: true, notes: [STOP_FAILURE_TEXT], buttons: PAUSE },
  ] as const)("shows the project, the time, the notes and the buttons when $case", ({ timer, online: isOnline, notes, buttons: expected }) => {
    online = isOnline;
    render(<TimerCard timer={fakeTimer({ ...timer, project, elapsedLabel: "01:02:03" })} />);
    expect(screen.getByText("Casa Azul")).toBeTruthy();
    expect(screen.getByText("01:02:03")).toBeTruthy();
    expect(texts()).toEqual(notes);
    expect(buttons()).toEqual(expected);
    expect(loads.fetchProjects).not.toHaveBeenCalled();
  });

  it("chooses the note by the network flag at each render", () => {
    online = false;
    const timer = fakeTimer({ mode: "running", project, hasPendingSync: true });
    const { rerender } = render(<TimerCard timer={timer} />);
    expect(texts()).toEqual([PENDING_SYNC_OFFLINE_TEXT]);
    online = true;
    rerender(<TimerCard timer={{ ...timer, elapsedLabel: "00:00:01" }} />);
    expect(texts()).toEqual([PENDING_SYNC_ONLINE_TEXT]);
  });

  it.each([
    { mode: "running", press: "Pausar", calls: "pause" },
    { mode: "paused", press: "Retomar", calls: "start" },
    { mode: "running", press: "Finalizar", calls: "finalize" },
    { mode: "paused", press: "Finalizar", calls: "finalize" },
  ] as const)("$press while $mode calls $calls", ({ mode, press, calls }) => {
    const timer = fakeTimer({ mode, project });
    render(<TimerCard timer={timer} />);
    fireEvent.click(screen.getByRole("button", { name: press }));
    expect(timer[calls]).toHaveBeenCalledTimes(1);
  });

  it("does not start while a session waits for its sync", () => {
    const timer = fakeTimer({ mode: "paused", project, hasPendingSync: true });
    render(<TimerCard timer={timer} />);
    fireEvent.click(screen.getByRole("button", { name: "Retomar" }));
    expect(timer.start).not.toHaveBeenCalled();
  });

  it.each(["paused", "running"] as const)("shows only the frame and title while %s without a project", (mode) => {
    const { container } = render(<TimerCard timer={fakeTimer({ mode })} />);
    expect(container.textContent).toBe("Cronômetro");
  });
});
