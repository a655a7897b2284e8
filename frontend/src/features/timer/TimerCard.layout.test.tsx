import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import "../../styles.css";
import { boxOf, fontOf, frameOf, spillingElements, styleOf, textBoxOf, themeColor, TRANSPARENT } from "../../components/testing/layout";
import { TimerCard } from "./TimerCard";
import { activeProject, fakeTimer } from "./testing/fixtures";
import type { Timer } from "./useTimer";

const loads = vi.hoisted(() => ({ fetchProjects: vi.fn() }));
vi.mock("../projects/fetchProjects", () => loads);
vi.mock("../../backend", () => ({ backendClient: {} }));

async function renderInPanel(timer: Timer) {
  const { container } = render(<div className="px-3.5 py-3">{<TimerCard timer={timer} />}</div>);
  await act(async () => {});
  const section = container.querySelector("section")!;
  const [title, body] = [...section.children] as HTMLElement[];
  return { section, title: title!, body: body! };
}

const manyProjects = Array.from({ length: 14 }, (_, index) =>
  activeProject(`Residência Unifamiliar Vale Verde Bloco ${index + 1} com Nome Muito Comprido`, index % 2 ? "Família Albuquerque" : null),
);

beforeEach(() => {
  loads.fetchProjects.mockReset();
  loads.fetchProjects.mockResolvedValue(manyProjects);
});

afterEach(cleanup);

describe("the timer card as the browser lays it out", () => {
  it("draws the titled card frame with its clock icon and small upper-case title", async () => {
    const { section, title, body } = await renderInPanel(fakeTimer());
    expect(frameOf(section)).toEqual({ padding: "12px", borderWidth: "1px", borderStyle: "solid", borderRadius: "16px" });
    expect(styleOf(section).borderColor).toBe(themeColor("border"));
    expect(styleOf(section).backgroundColor).toBe(themeColor("card"));

    const icon = title.querySelector("svg.lucide-clock")!;
    expect(boxOf(icon)).toMatchObject({ width: 14, height: 14 });
    expect(icon.getAttribute("stroke-width")).toBe("2");
    expect(textBoxOf(title).left).toBeCloseTo(boxOf(icon).right + 6, 1);
    expect(boxOf(icon).top + 7).toBeCloseTo(boxOf(title).top + boxOf(title).height / 2, 1);
    expect(fontOf(title)).toMatchObject({ size: "11px", weight: "500" });
    expect(styleOf(title)).toMatchObject({ textTransform: "uppercase", letterSpacing: `${11 * 0.025}px` });
    expect(styleOf(title).color).toBe(themeColor("mutedForeground"));
    expect(boxOf(body).top).toBe(boxOf(title).bottom + 8);
  });

  it("opens the project list 4 px below the picker, as wide, over the hint, at most 192 px high", async () => {
    const { body } = await renderInPanel(fakeTimer());
    const picker = screen.getByRole("button", { name: "Selecionar projeto…" });
    const hint = screen.getByText(/^Ou trabalhe no Revit/);
    const hintBefore = boxOf(hint);
    expect(fontOf(picker)).toMatchObject({ size: "12.5px" });
    expect(styleOf(picker).backgroundColor).toBe(themeColor("background", 60));
    expect(styleOf(picker).color).toBe(themeColor("mutedForeground"));
    const chevron = picker.querySelector("svg.lucide-chevron-down")!;
    expect(boxOf(chevron).right).toBeCloseTo(boxOf(picker).right - 1 - 12, 1);
    expect(fontOf(hint)).toMatchObject({ size: "11px" });
    expect(styleOf(hint).color).toBe(themeColor("mutedForeground", 70));

    fireEvent.click(picker);
    await act(async () => {});
    const list = screen.getAllByRole("button", { name: /Família Albuquerque — / })[0]!.parentElement!;
    const pickerBox = boxOf(screen.getByRole("button", { name: "Selecionar projeto…" }));
    expect(boxOf(list)).toMatchObject({ top: pickerBox.bottom + 4, left: pickerBox.left, width: pickerBox.width, height: 192 });
    expect(list.scrollHeight).toBeGreaterThan(192);
    expect(styleOf(list)).toMatchObject({ overflowY: "auto", position: "absolute", zIndex: "10" });
    expect(styleOf(list).backgroundColor).toBe(themeColor("popover"));
    expect(styleOf(list).boxShadow).toContain("0px 10px 15px -3px");
    expect(boxOf(hint)).toEqual(hintBefore);
    expect(boxOf(list).bottom).toBeGreaterThan(hintBefore.bottom);
    expect(document.elementFromPoint(hintBefore.left + 4, hintBefore.top + 4)?.closest("button")?.parentElement).toBe(list);

    const entries = [...list.querySelectorAll("button")];
    expect(entries.map((entry) => entry.textContent)).toEqual(
      manyProjects.map((project) => (project.client ? `${project.client.name} — ${project.name}` : project.name)),
    );
    for (const entry of entries) {
      expect(styleOf(entry)).toMatchObject({ textOverflow: "ellipsis", whiteSpace: "nowrap", textAlign: "left", fontSize: "12.5px" });
      expect(entry.scrollWidth).toBeGreaterThan(entry.clientWidth);
      expect(boxOf(entry).height).toBe(12.5 * 1.5 + 2 * 6);
    }
    expect(spillingElements(body)).toEqual([]);
  });

  it("lays out a running session: name and time in a row, the notes, and the buttons", async () => {
    await renderInPanel(
      fakeTimer({
        mode: "running",
        project: { id: "p1", name: "Residência Unifamiliar Vale Verde Bloco B Torre Sul", stageId: "s1" },
        elapsedLabel: "01:02:03",
        hasPendingSync: true,
        error: "Não foi possível parar agora — verifique sua conexão e tente de novo.",
      }),
    );
    const name = screen.getByText(/^Residência Unifamiliar/);
    const elapsed = screen.getByText("01:02:03");
    expect(fontOf(name)).toMatchObject({ size: "13px", weight: "500" });
    expect(styleOf(name).textOverflow).toBe("ellipsis");
    expect(name.scrollWidth).toBeGreaterThan(name.clientWidth);
    expect(boxOf(elapsed).left).toBeGreaterThanOrEqual(boxOf(name).right);
    expect(fontOf(elapsed)).toMatchObject({ size: "20px", weight: "600" });
    expect(styleOf(elapsed).fontFamily).toMatch(/^ui-monospace/);
    expect(styleOf(elapsed).fontVariantNumeric).toBe("tabular-nums");

    const [note, error] = [...document.querySelectorAll("section p")];
    expect(boxOf(note!).top).toBeGreaterThanOrEqual(boxOf(elapsed).bottom);
    expect(fontOf(note!).size).toBe("10.5px");
    expect(styleOf(note!).color).toBe(themeColor("warningText"));
    expect(fontOf(error!).size).toBe("10.5px");
    expect(styleOf(error!).color).toBe(themeColor("destructiveText"));

    const pause = screen.getByRole("button", { name: "Pausar" });
    const finish = screen.getByRole("button", { name: "Finalizar" });
    expect(boxOf(pause).top).toBeGreaterThanOrEqual(boxOf(error!).bottom);
    expect(boxOf(finish).left).toBeGreaterThan(boxOf(pause).right);
    for (const button of [pause, finish]) {
      expect(fontOf(button)).toMatchObject({ size: "12px", weight: "600" });
      expect(frameOf(button).borderRadius).toBe("12px");
      const icon = button.querySelector("svg")!;
      expect(boxOf(icon)).toMatchObject({ width: 14, height: 14 });
      expect(boxOf(icon).right).toBeLessThan(textBoxOf(button).left);
    }
    expect(pause.querySelector("svg.lucide-pause")).not.toBeNull();
    expect(finish.querySelector("svg.lucide-square")).not.toBeNull();
    expect(styleOf(pause).backgroundColor).toBe(themeColor("muted"));
    expect(styleOf(finish).backgroundColor).toBe(TRANSPARENT);
    expect(styleOf(finish).color).toBe(themeColor("mutedForeground"));
    expect(spillingElements(document.body)).toEqual([]);
  });

  it.each([
    { case: "a paused session", hasPendingSync: false, opacity: "1" },
    { case: "a paused session waiting for its sync", hasPendingSync: true, opacity: "0.6" },
  ])("draws Retomar on the primary colour for $case", async ({ hasPendingSync, opacity }) => {
    await renderInPanel(fakeTimer({ mode: "paused", project: { id: "p1", name: "Casa Azul", stageId: "s1" }, hasPendingSync }));
    const resume = screen.getByRole("button", { name: "Retomar" });
    expect(resume.querySelector("svg.lucide-play")).not.toBeNull();
    expect(styleOf(resume).backgroundColor).toBe(themeColor("primary"));
    expect(styleOf(resume).color).toBe(themeColor("primaryForeground"));
    expect(styleOf(resume).opacity).toBe(opacity);
  });
});
