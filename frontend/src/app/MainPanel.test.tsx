import { hooks, resetHooks, setHooks } from "./testing/panelHooks";
import type { Session } from "@supabase/supabase-js";
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { signOut } from "../backend";
import { WEB_OFFICE_ADDRESS } from "../config";
import type { NotificationRow } from "../features/notifications";
import type { Suggestion } from "../features/suggestions";
import { activeProject } from "../features/timer/testing/fixtures";
import { installBridgeDouble, type BridgeDouble } from "../platform/testing/bridgeDouble";

// The signed-in state the application root reads, for the sign-out case.
const signedIn = vi.hoisted(() => ({ session: null as unknown, listeners: new Set<() => void>() }));
vi.mock("../features/session", async () => {
  const { useSyncExternalStore } = await import("react");
  return {
    useSession: () => ({
      session: useSyncExternalStore(
        (listener) => {
          signedIn.listeners.add(listener);
          return () => signedIn.listeners.delete(listener);
        },
        () => signedIn.session,
      ),
      loading: false,
    }),
    LoginScreen: () => <p>tela de entrada</p>,
  };
});

// after the hooks' doubles are in place
const { MainPanel, NAVIGATE_EVENT } = await import("./MainPanel");
const { AppRoot } = await import("./AppRoot");

const PANEL_HOOKS = [
  "useNotifications",
  "useProfile",
  "useTimer",
  "useDocumentSuggestions",
  "useIdleAutoPause",
  "useUpdater",
  "useDemoHint",
];

const profile = { id: "u1", org_id: "o1", full_name: "Ana Prado" };
const release = { rid: 7, version: "0.5.0", notes: null, pub_date: null };
const casaAzul = activeProject("Casa Azul");

/** A session of the user u1; null for one without an e-mail. */
function sessionOf(email: string | null = "ana@vemra.test"): Session {
  return { access_token: "a", user: { id: "u1", email: email ?? undefined } } as Session;
}

let bridge: BridgeDouble;

/** The panel, once its navigate listener is set up. */
async function renderPanel(session = sessionOf()) {
  const rendered = render(<MainPanel session={session} />);
  await act(async () => {});
  return rendered;
}

const navigate = (payload: unknown) => act(() => bridge.emit(NAVIGATE_EVENT, payload));
const press = (name: string) => fireEvent.click(screen.getByRole("button", { name }));
const onSettings = () => screen.queryByText("Configurações chegam numa próxima fase.") !== null;

/** The home view's cards, by what each one is. */
function homeCards(): string[] {
  return [...document.querySelectorAll("section")].map((section) => {
    const text = section.textContent ?? "";
    if (text.startsWith("Sem atividade")) return "auto-pause";
    if (text.startsWith("Detectamos")) return "demo";
    if (text.startsWith("Parece que") || text.startsWith("Você trabalhou")) return "suggestion";
    return section.querySelector("h2")?.textContent ?? "?";
  });
}

function suggestionOf(kind: Suggestion["kind"]): Suggestion {
  return kind === "retro"
    ? { kind, project: casaAzul, docTitle: "casa-azul.rvt", startedAt: "2026-03-02T09:00:00.000Z", endedAt: "2026-03-02T09:20:00.000Z" }
    : { kind, project: casaAzul, docTitle: "casa-azul.rvt" };
}

const autoPause = { projectName: "Casa Azul", idleMinutes: 7 };

beforeEach(() => {
  bridge = installBridgeDouble();
  bridge.handle("plugin:opener|open_url", () => null);
  resetHooks();
});

afterEach(() => {
  cleanup();
  vi.mocked(signOut).mockClear();
});

describe("MainPanel's hooks", () => {
  it("runs them in order with the session's user, the timer and the demo hint waiting for the profile's ids (the timer reads ahead with the user's)", async () => {
    await renderPanel();
    expect(hooks.calls.slice(0, PANEL_HOOKS.length).map((call) => call.hook)).toEqual(PANEL_HOOKS);
    const { timer } = hooks.answers;
    const lastArgs = () => Object.fromEntries(PANEL_HOOKS.map((hook) => [hook, hooks.argsOf(hook).at(-1)]));
    expect(lastArgs()).toEqual({
      useNotifications: ["u1"],
      useProfile: ["u1"],
      useTimer: [undefined, undefined, "u1"],
      useDocumentSuggestions: [timer, undefined, undefined],
      useIdleAutoPause: [timer],
      useUpdater: [],
      useDemoHint: [undefined],
    });

    setHooks({ profile });
    expect(lastArgs()).toMatchObject({
      useTimer: ["u1", "o1", "u1"],
      useDocumentSuggestions: [timer, "u1", "o1"],
      useDemoHint: ["o1"],
    });
  });
});

describe("MainPanel's header", () => {
  it.each([
    { case: "the user's e-mail", email: "ana@vemra.test", shown: "ana@vemra.test" },
    { case: "an empty line for a session without e-mail", email: null, shown: "" },
  ])("shows the product name above $case", async ({ email, shown }) => {
    await renderPanel(sessionOf(email));
    const header = document.querySelector("header")!;
    const [name, address] = [...header.querySelectorAll("p")];
    expect([name!.textContent, address!.textContent]).toEqual(["Vemra Tandem", shown]);
  });

  it("is the panel's one drag region, on the header element itself", async () => {
    await renderPanel();
    setHooks({ updater: { ...hooks.answers.updater, update: release } });
    const regions = [...document.querySelectorAll("[data-shell-drag-region]")];
    expect(regions.map((element) => [element.tagName, element.getAttribute("data-shell-drag-region")])).toEqual([["HEADER", "true"]]);
  });

  it.each([
    { case: "no newer release", update: null, installing: false, pill: null },
    { case: "a newer release", update: release, installing: false, pill: { label: "Nova versão", disabled: false } },
    { case: "an install under way", update: release, installing: true, pill: { label: "Instalando…", disabled: true } },
  ])("update pill with $case", async ({ update, installing, pill }) => {
    await renderPanel();
    setHooks({ updater: { ...hooks.answers.updater, update, installing } });
    const header = document.querySelector("header")!;
    const buttons = within(header).queryAllByRole("button") as HTMLButtonElement[];
    if (!pill) {
      expect(buttons).toEqual([]);
      return;
    }
    expect(buttons.map((button) => [button.textContent, button.title, button.disabled])).toEqual([
      [pill.label, "Instalar versão 0.5.0", pill.disabled],
    ]);
    expect(buttons[0]!.querySelector("svg.lucide-download")).not.toBeNull();
    fireEvent.click(buttons[0]!);
    expect(hooks.answers.updater.install).toHaveBeenCalledTimes(pill.disabled ? 0 : 1);
  });

  it("shows the updater's error line under the header in both views", async () => {
    await renderPanel();
    setHooks({ updater: { ...hooks.answers.updater, update: release, error: "Não foi possível instalar agora. Tente de novo mais tarde." } });
    const line = () => document.querySelector("header")!.nextElementSibling?.textContent;
    expect(line()).toBe("Não foi possível instalar agora. Tente de novo mais tarde.");
    press("Configurações");
    expect(onSettings()).toBe(true);
    expect(line()).toBe("Não foi possível instalar agora. Tente de novo mais tarde.");
  });
});

describe("MainPanel's home view", () => {
  it.each([
    { case: "nothing to decide", autoPaused: null, demo: false, suggestion: null, cards: [] },
    { case: "a suggestion", autoPaused: null, demo: false, suggestion: "start", cards: ["suggestion"] },
    { case: "the demonstration", autoPaused: null, demo: true, suggestion: null, cards: ["demo"] },
    { case: "everything at once", autoPaused: autoPause, demo: true, suggestion: "switch", cards: ["auto-pause", "demo", "suggestion"] },
  ] as const)("with $case: the decision cards, then the timer and the two titled cards", async ({ autoPaused, demo, suggestion, cards }) => {
    await renderPanel();
    setHooks({
      idle: { ...hooks.answers.idle, autoPaused },
      demo: { ...hooks.answers.demo, visible: demo },
      suggestions: { ...hooks.answers.suggestions, suggestion: suggestion && suggestionOf(suggestion) },
    });
    expect(homeCards()).toEqual([...cards, "Cronômetro", "Próximas tarefas", "Últimas notificações"]);
    expect(screen.getByText("Nada por aqui ainda.")).toBeTruthy();
  });

  it.each([
    { suggestion: "start", label: "Iniciar", handler: "acceptStart" },
    { suggestion: "switch", label: "Trocar", handler: "acceptStart" },
    { suggestion: "start", label: "Lembrar depois", handler: "snooze" },
    { suggestion: "start", label: "Ignorar", handler: "dismiss" },
    { suggestion: "retro", label: "Registrar", handler: "acceptRetro" },
    { suggestion: "retro", label: "Não", handler: "dismiss" },
  ] as const)("the $suggestion suggestion's $label calls $handler", async ({ suggestion, label, handler }) => {
    await renderPanel();
    const { suggestions } = hooks.answers;
    setHooks({ suggestions: { ...suggestions, suggestion: suggestionOf(suggestion) } });
    press(label);
    const called = Object.entries(suggestions).filter(([, value]) => vi.isMockFunction(value) && value.mock.calls.length > 0);
    expect(called.map(([name]) => name)).toEqual([handler]);
  });

  it.each([
    { card: "auto-pause", label: "Retomar", handler: () => hooks.answers.idle.resume },
    { card: "auto-pause", label: "OK", handler: () => hooks.answers.idle.dismiss },
    { card: "demo", label: "Entendi", handler: () => hooks.answers.demo.dismiss },
  ])("the $card card's $label calls its hook's handler", async ({ label, handler }) => {
    await renderPanel();
    setHooks({ idle: { ...hooks.answers.idle, autoPaused: autoPause }, demo: { ...hooks.answers.demo, visible: true } });
    press(label);
    expect(handler()).toHaveBeenCalledTimes(1);
  });

  it("hands the timer to the timer card", async () => {
    await renderPanel();
    setHooks({ timer: { ...hooks.answers.timer, mode: "running", project: { id: "p1", name: "Casa Azul", stageId: "s1" }, elapsedLabel: "00:12:09" } });
    expect(screen.getByText("00:12:09")).toBeTruthy();
    press("Pausar");
    expect(hooks.answers.timer.pause).toHaveBeenCalledTimes(1);
  });

  it("lists the notifications as they come, each with how long ago it was; the rows are not buttons", async () => {
    await renderPanel();
    expect(screen.getByText("Nenhuma notificação ainda.")).toBeTruthy();
    const minutesAgo = (minutes: number) => new Date(Date.now() - minutes * 60_000 - 1_000).toISOString();
    const rows: NotificationRow[] = [
      { id: "n3", type: "stage", title: "Anteprojeto em andamento", body: null, link: null, created_at: minutesAgo(5), read_at: null },
      { id: "n2", type: "office", title: "Reunião de equipe", body: "Sexta", link: null, created_at: minutesAgo(180), read_at: null },
      { id: "n1", type: "welcome", title: "Bem-vinda", body: null, link: null, created_at: "ontem", read_at: null },
    ];
    setHooks({ notifications: rows });
    const card = screen.getByText("Últimas notificações").closest("section")!;
    const items = [...card.querySelectorAll("li")].map((item) => [...item.children].map((part) => part.textContent));
    expect(items).toEqual([
      ["Anteprojeto em andamento", "5min"],
      ["Reunião de equipe", "3h"],
      ["Bem-vinda", ""],
    ]);
    expect(within(card).queryAllByRole("button")).toEqual([]);
    expect(screen.queryByText("Nenhuma notificação ainda.")).toBeNull();
  });
});

describe("MainPanel's views", () => {
  it("starts at home; Configurações shows the settings view and Voltar the home view again", async () => {
    await renderPanel();
    expect(onSettings()).toBe(false);
    expect(homeCards()).toContain("Cronômetro");
    press("Configurações");
    expect(onSettings()).toBe(true);
    expect(homeCards()).toEqual([]);
    press("Voltar");
    expect(onSettings()).toBe(false);
    expect(homeCards()).toContain("Cronômetro");
  });

  it.each([
    { case: "the text settings", payload: "settings", settings: true },
    { case: "another text", payload: "home", settings: false },
    { case: "settings in other letters", payload: "Settings", settings: false },
    { case: "no payload", payload: null, settings: false },
    { case: "an object", payload: { view: "settings" }, settings: false },
  ])("the navigate event with $case", async ({ payload, settings }) => {
    await renderPanel();
    navigate(payload);
    expect(onSettings()).toBe(settings);
  });

  it("keeps the settings view when the tray asks for it again, and when a decision arrives meanwhile", async () => {
    await renderPanel();
    navigate("settings");
    navigate("settings");
    setHooks({ suggestions: { ...hooks.answers.suggestions, suggestion: suggestionOf("start") } });
    expect(onSettings()).toBe(true);
    press("Voltar");
    expect(homeCards()[0]).toBe("suggestion");
  });

  it("stops listening when it goes away, and the next mount starts at home", async () => {
    const { unmount } = await renderPanel();
    navigate("settings");
    expect(bridge.listenerCount(NAVIGATE_EVENT)).toBe(1);
    unmount();
    await act(async () => {});
    expect(bridge.listenerCount(NAVIGATE_EVENT)).toBe(0);
    await renderPanel();
    expect(onSettings()).toBe(false);
  });
});

describe("MainPanel's footer", () => {
  it("has its three actions in order", async () => {
    await renderPanel();
    const footer = document.querySelector("footer")!;
    expect(within(footer).getAllByRole("button").map((button) => [button.textContent, button.querySelector("svg")?.classList[1]])).toEqual([
      ["Abrir Vemra", "lucide-external-link"],
      ["Configurações", "lucide-settings"],
      ["Sair", "lucide-log-out"],
    ]);
  });

  it.each([
    { case: "opens", answer: () => null },
    { case: "cannot open", answer: () => Promise.reject("no browser") },
  ])("Abrir Vemra asks for the web office in the default browser, and shows nothing when it $case", async ({ answer }) => {
    await renderPanel();
    bridge.handle("plugin:opener|open_url", answer);
    const before = document.body.textContent;
    press("Abrir Vemra");
    await act(async () => {});
    expect(bridge.callsOf("plugin:opener|open_url").map((call) => call.args)).toEqual([{ url: WEB_OFFICE_ADDRESS }]);
    expect(document.body.textContent).toBe(before);
  });

  it("Sair signs out with the default scope, every session of the user", async () => {
    await renderPanel();
    press("Sair");
    expect(vi.mocked(signOut).mock.calls).toEqual([["global"]]);
  });

  it("Sair ends the panel once the client reports the session as ended", async () => {
    bridge.handle("plugin:autostart|disable", () => null).handle("plugin:autostart|enable", () => null);
    const setSession = (session: Session | null) =>
      act(() => {
        signedIn.session = session;
        for (const listener of signedIn.listeners) listener();
      });
    setSession(sessionOf());
    vi.mocked(signOut).mockImplementationOnce(async () => {
      setSession(null);
    });
    render(<AppRoot />);
    // each view's module loads when it is first shown
    await waitFor(() => expect(bridge.listenerCount(NAVIGATE_EVENT)).toBe(1));
    press("Sair");
    expect(await screen.findByText("tela de entrada")).toBeTruthy();
    expect(document.querySelector("header")).toBeNull();
    expect(bridge.listenerCount(NAVIGATE_EVENT)).toBe(0);
  });
});
