import { hooks, resetHooks, setHooks } from "./testing/panelHooks";
import type { Session } from "@supabase/supabase-js";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { userEvent } from "vitest/browser";
import "../styles.css";
import { boxOf, fontOf, frameOf, spillingElements, styleOf, textBoxOf, themeColor } from "../components/testing/layout";
import type { NotificationRow } from "../features/notifications";
import { activeProject } from "../features/timer/testing/fixtures";
import { installBridgeDouble } from "../platform/testing/bridgeDouble";

// after the hooks' doubles are in place
const { MainPanel } = await import("./MainPanel");

const LONG_EMAIL = "marina.duarte.albuquerque@atelie-duna-arquitetura.com.br";
const release = { rid: 7, version: "0.5.0", notes: null, pub_date: null };
const minutesAgo = (minutes: number) => new Date(Date.now() - minutes * 60_000 - 1_000).toISOString();

function notification(id: number, title: string, minutes: number): NotificationRow {
  return { id: `n${id}`, type: "stage", title, body: null, link: null, created_at: minutesAgo(minutes), read_at: null };
}

const NOTIFICATIONS = [
  notification(5, "Etapa Anteprojeto da Residência Unifamiliar Vale Verde Bloco B em andamento", 3),
  notification(4, "Reunião de equipe na sexta", 75),
  notification(3, "Lembrete de horas", 60 * 5),
  notification(2, "Anteprojeto em andamento", 60 * 49),
  notification(1, "Bem-vinda ao Vemra Tandem", 60 * 24 * 400),
];

/** Everything the panel can show at once, with texts longer than usual. */
function busyPanel() {
  setHooks({
    profile: { id: "u1", org_id: "o1", full_name: "Marina Duarte" },
    notifications: NOTIFICATIONS,
    timer: {
      ...hooks.answers.timer,
      mode: "running",
      project: { id: "p1", name: "Residência Unifamiliar Vale Verde Bloco B Torre Sul", stageId: "s1" },
      elapsedLabel: "01:02:03",
    },
    suggestions: {
      ...hooks.answers.suggestions,
      suggestion: { kind: "switch", project: activeProject("Edifício Monte Claro Torre Sul Pavimento Tipo"), docTitle: "monte-claro.rvt" },
    },
    idle: { ...hooks.answers.idle, autoPaused: { projectName: "Residência Vale Verde", idleMinutes: 12 } },
    demo: { ...hooks.answers.demo, visible: true },
    updater: { ...hooks.answers.updater, update: release, error: "Não foi possível instalar agora. Tente de novo mais tarde." },
  });
}

/** The panel in the page's root, as the application root holds it. */
async function renderPanel(email = LONG_EMAIL) {
  const root = document.createElement("div");
  root.id = "root";
  document.body.append(root);
  const session = { access_token: "a", user: { id: "u1", email } } as Session;
  render(
    <div className="h-full">
      <MainPanel session={session} />
    </div>,
    { container: root },
  );
  await act(async () => {});
  const panel = root.firstElementChild!.firstElementChild as HTMLElement;
  const header = panel.querySelector("header")!;
  const footer = panel.querySelector("footer")!;
  return { panel, header, footer };
}

const centreY = (element: Element) => boxOf(element).top + boxOf(element).height / 2;

beforeEach(() => {
  installBridgeDouble();
  resetHooks();
});

afterEach(cleanup);

describe("the main panel as the browser lays it out", () => {
  it("fills the window with its rounded frame, the header on top and the footer at the bottom, the page never scrolling", async () => {
    const { panel, header, footer } = await renderPanel();
    busyPanel();
    expect(boxOf(panel)).toMatchObject({ left: 0, top: 0, width: 360, height: 540 });
    expect(frameOf(panel)).toMatchObject({ borderWidth: "1px", borderStyle: "solid", borderRadius: "16px" });
    expect(styleOf(panel).borderColor).toBe(themeColor("border", 60));
    expect(styleOf(panel).overflow).toBe("hidden");
    expect(boxOf(header).top).toBe(1);
    expect(boxOf(footer).bottom).toBe(539);
    const body = header.nextElementSibling!.nextElementSibling as HTMLElement;
    expect(styleOf(body).overflowY).toBe("auto");
    expect(body.scrollHeight).toBeGreaterThan(body.clientHeight);
    expect(document.scrollingElement!.scrollHeight).toBe(540);
    expect(spillingElements(document.body)).toEqual([]);
  });

  it("lays out the header: logo, name over the cut e-mail, and the update pill, 10 px apart", async () => {
    const { header } = await renderPanel();
    busyPanel();
    expect(styleOf(header).backgroundColor).toBe(themeColor("popover"));
    expect(styleOf(header).padding).toBe("12px 14px");
    expect(styleOf(header).borderBottom).toBe(`1px solid ${themeColor("border", 60)}`);

    const [logo, text, pill] = [...header.children] as HTMLElement[];
    expect(boxOf(logo!)).toMatchObject({ left: 1 + 14, width: 24, height: 24 });
    expect(boxOf(text!).left).toBe(boxOf(logo!).right + 10);
    expect(boxOf(pill!).left).toBe(boxOf(text!).right + 10);
    expect(boxOf(pill!).right).toBe(360 - 1 - 14);
    for (const item of [text!, pill!]) expect(centreY(item)).toBeCloseTo(centreY(logo!), 0);

    const [name, email] = [...text!.children] as HTMLElement[];
    expect(fontOf(name!)).toEqual({ size: "12.5px", weight: "600", lineHeight: `${12.5 * 1.25}px` });
    expect(fontOf(email!)).toEqual({ size: "10.5px", weight: "400", lineHeight: `${10.5 * 1.25}px` });
    expect(styleOf(email!).color).toBe(themeColor("mutedForeground"));
    expect(styleOf(email!)).toMatchObject({ textOverflow: "ellipsis", whiteSpace: "nowrap" });
    expect(email!.scrollWidth).toBeGreaterThan(email!.clientWidth);

    expect(pill!.textContent).toBe("Nova versão");
    expect(fontOf(pill!)).toMatchObject({ size: "10.5px", weight: "600" });
    expect(styleOf(pill!).padding).toBe("4px 8px");
    expect(parseFloat(styleOf(pill!).borderRadius)).toBeGreaterThanOrEqual(boxOf(pill!).height / 2);
    expect(styleOf(pill!).backgroundColor).toBe(themeColor("primary"));
    expect(styleOf(pill!).color).toBe(themeColor("primaryForeground"));
    expect(styleOf(pill!).opacity).toBe("1");
    const download = pill!.querySelector("svg.lucide-download")!;
    expect(boxOf(download)).toMatchObject({ width: 12, height: 12 });
    expect(download.getAttribute("stroke-width")).toBe("2.25");
    expect(textBoxOf(pill!).left).toBeCloseTo(boxOf(download).right + 4, 1);
    await userEvent.hover(pill!);
    expect(styleOf(pill!).backgroundColor).toBe(themeColor("primary", 90));
    await userEvent.unhover(pill!);

    setHooks({ updater: { ...hooks.answers.updater, installing: true } });
    expect(pill!.textContent).toBe("Instalando…");
    expect(styleOf(pill!).opacity).toBe("0.6");
  });

  it("lets a short e-mail stand whole and keeps the text block to the free width without a pill", async () => {
    const { header } = await renderPanel("ana@vemra.test");
    const text = header.children[1]!;
    const email = text.children[1]!;
    expect(email.scrollWidth).toBe(email.clientWidth);
    expect(boxOf(text).right).toBe(360 - 1 - 14);
  });

  it("draws the updater's error strip under the header", async () => {
    const { header } = await renderPanel();
    busyPanel();
    const strip = header.nextElementSibling as HTMLElement;
    expect(boxOf(strip).top).toBe(boxOf(header).bottom);
    expect(fontOf(strip).size).toBe("11px");
    expect(styleOf(strip).color).toBe(themeColor("destructiveText"));
    expect(styleOf(strip).backgroundColor).toBe(themeColor("destructive", 10));
    expect(styleOf(strip).padding).toBe("6px 14px");
    expect(styleOf(strip).borderBottom).toBe(`1px solid ${themeColor("border", 60)}`);
  });

  it("stacks the home view's cards 12 px apart inside its padding, in their order", async () => {
    const { header } = await renderPanel();
    busyPanel();
    const body = header.nextElementSibling!.nextElementSibling as HTMLElement;
    expect(styleOf(body).padding).toBe("12px 14px");
    const cards = [...body.children] as HTMLElement[];
    expect(cards.map((card) => card.tagName)).toEqual(Array(6).fill("SECTION"));
    expect(boxOf(cards[0]!).top).toBe(boxOf(body).top + 12);
    cards.slice(1).forEach((card, index) => expect(boxOf(card).top).toBe(boxOf(cards[index]!).bottom + 12));
    for (const card of cards) expect(boxOf(card)).toMatchObject({ left: 1 + 14, right: 360 - 1 - 14 });
    expect(cards.map((card) => card.textContent?.slice(0, 12))).toEqual([
      "Sem atividad",
      "Detectamos o",
      "Parece que v",
      "CronômetroRe",
      "Próximas tar",
      "Últimas noti",
    ]);
    const tasks = screen.getByText("Nada por aqui ainda.");
    expect(fontOf(tasks).size).toBe("12px");
    expect(styleOf(tasks).color).toBe(themeColor("mutedForeground"));
  });

  it("lists the notifications 8 px apart: the title cut on one line, its age at the right", async () => {
    await renderPanel();
    busyPanel();
    const card = screen.getByText("Últimas notificações").closest("section")!;
    const inner = boxOf(card).right - 13;
    const rows = [...card.querySelectorAll("li")];
    expect(rows.map((row) => row.children[1]!.textContent)).toEqual(["3min", "1h", "5h", "2d", "400d"]);
    rows.slice(1).forEach((row, index) => expect(boxOf(row).top).toBe(boxOf(rows[index]!).bottom + 8));
    for (const row of rows) {
      const [title, age] = [...row.children] as HTMLElement[];
      expect(fontOf(title!).size).toBe("12px");
      expect(fontOf(age!).size).toBe("10.5px");
      expect(styleOf(age!).color).toBe(themeColor("mutedForeground"));
      expect(boxOf(age!).right).toBe(inner);
      expect(boxOf(age!).left - boxOf(title!).right).toBeGreaterThanOrEqual(8);
      expect(boxOf(age!).top).toBe(boxOf(title!).top);
    }
    const long = rows[0]!.children[0] as HTMLElement;
    expect(styleOf(long).textOverflow).toBe("ellipsis");
    expect(long.scrollWidth).toBeGreaterThan(long.clientWidth);
  });

  it("lays out the footer: three actions spread to both ends, each an icon 6 px before its label", async () => {
    const { footer } = await renderPanel();
    expect(styleOf(footer).backgroundColor).toBe(themeColor("popover"));
    expect(styleOf(footer).padding).toBe("10px 12px");
    expect(styleOf(footer).borderTop).toBe(`1px solid ${themeColor("border", 60)}`);
    const buttons = [...footer.querySelectorAll("button")];
    expect(buttons.map((button) => button.textContent)).toEqual(["Abrir Vemra", "Configurações", "Sair"]);
    expect(boxOf(buttons[0]!).left).toBe(1 + 12);
    expect(boxOf(buttons[2]!).right).toBe(360 - 1 - 12);
    expect(boxOf(buttons[1]!).left - boxOf(buttons[0]!).right).toBeGreaterThanOrEqual(6);
    expect(boxOf(buttons[1]!).left - boxOf(buttons[0]!).right).toBeCloseTo(boxOf(buttons[2]!).left - boxOf(buttons[1]!).right, 1);
    const colours = ["foreground", "mutedForeground", "mutedForeground"] as const;
    buttons.forEach((button, index) => {
      expect(fontOf(button)).toMatchObject({ size: "11.5px", weight: "500" });
      expect(frameOf(button)).toMatchObject({ padding: "6px 10px", borderRadius: "12px" });
      expect(styleOf(button).color).toBe(themeColor(colours[index]!));
      expect(centreY(button)).toBeCloseTo(centreY(buttons[0]!), 1);
      const icon = button.querySelector("svg")!;
      expect(boxOf(icon)).toMatchObject({ width: 14, height: 14 });
      expect(textBoxOf(button).left).toBeCloseTo(boxOf(icon).right + 6, 1);
    });
  });

  it.each([
    { label: "Abrir Vemra", colour: "foreground" },
    { label: "Configurações", colour: "foreground" },
    { label: "Sair", colour: "destructiveText" },
  ] as const)("puts the muted ground under $label while the pointer is over it, its text in $colour", async ({ label, colour }) => {
    const { footer } = await renderPanel();
    const button = [...footer.querySelectorAll("button")].find((candidate) => candidate.textContent === label)!;
    await userEvent.hover(button);
    expect(styleOf(button).backgroundColor).toBe(themeColor("muted"));
    expect(styleOf(button).color).toBe(themeColor(colour));
    await userEvent.unhover(button);
  });

  it("centres the settings view's icon, text and Voltar in the free height", async () => {
    const { header, footer } = await renderPanel();
    busyPanel();
    fireEvent.click(screen.getByRole("button", { name: "Configurações" }));
    const body = header.nextElementSibling!.nextElementSibling as HTMLElement;
    expect(boxOf(body)).toMatchObject({ top: boxOf(header.nextElementSibling!).bottom, bottom: boxOf(footer).top });
    expect(styleOf(body)).toMatchObject({ paddingLeft: "24px", paddingRight: "24px", textAlign: "center" });
    const [icon, text, back] = [...body.children] as HTMLElement[];
    expect(icon!.classList.contains("lucide-settings")).toBe(true);
    expect(boxOf(icon!)).toMatchObject({ width: 24, height: 24 });
    expect(icon!.getAttribute("stroke-width")).toBe("1.5");
    expect(styleOf(icon!).color).toBe(themeColor("mutedForeground", 50));
    expect(text!.textContent).toBe("Configurações chegam numa próxima fase.");
    expect(fontOf(text!).size).toBe("12.5px");
    expect(styleOf(text!).color).toBe(themeColor("mutedForeground"));
    expect(back!.textContent).toBe("Voltar");
    expect(fontOf(back!)).toMatchObject({ size: "12px", weight: "500" });
    expect(styleOf(back!).color).toBe(themeColor("primary"));
    expect(boxOf(text!).top).toBe(boxOf(icon!).bottom + 8);
    expect(boxOf(back!).top).toBe(boxOf(text!).bottom + 12);
    for (const item of [icon!, text!, back!]) expect(boxOf(item).left + boxOf(item).width / 2).toBeCloseTo(180, 0);
    expect(boxOf(icon!).top - boxOf(body).top).toBeCloseTo(boxOf(body).bottom - boxOf(back!).bottom, 0);
    expect(spillingElements(document.body)).toEqual([]);
  });
});
