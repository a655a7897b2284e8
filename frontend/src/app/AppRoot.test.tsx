import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installBridgeDouble, type BridgeDouble } from "../platform/testing/bridgeDouble";

interface FakeSession {
  user: { id: string; email: string };
  access_token: string;
}

// The signed-in state as the test sets it, and what the root shows for it.
const state = vi.hoisted(() => ({
  value: { session: null as FakeSession | null, loading: true },
  listeners: new Set<() => void>(),
  panel: { mounts: 0, unmounts: 0, sessions: [] as (FakeSession | null)[] },
}));

vi.mock("../features/session", async () => {
  const { useSyncExternalStore } = await import("react");
  return {
    useSession: () =>
      useSyncExternalStore(
        (listener) => {
          state.listeners.add(listener);
          return () => state.listeners.delete(listener);
        },
        () => state.value,
      ),
    LoginScreen: () => <p>tela de entrada</p>,
  };
});

vi.mock("./MainPanel", async () => {
  const { useEffect } = await import("react");
  return {
    MainPanel: ({ session }: { session: FakeSession }) => {
      state.panel.sessions.push(session);
      useEffect(() => {
        state.panel.mounts++;
        return () => void state.panel.unmounts++;
      }, []);
      return <p>painel de {session.user.email}</p>;
    },
  };
});

vi.mock("../backend", () => ({ backendClient: {} }));

const { AppRoot } = await import("./AppRoot");
const { setTrayIcon, timerRunningFlag } = await import("../features/timer");

let bridge: BridgeDouble;
let online = true;

function newSession(token: string): FakeSession {
  return { user: { id: "u1", email: "ana@vemra.test" }, access_token: token };
}

function setSession(session: FakeSession | null, loading = false) {
  act(() => {
    state.value = { session, loading };
    for (const listener of state.listeners) listener();
  });
}

const settle = () => act(async () => {});
const commands = (prefix: string) => bridge.calls.filter((call) => call.command.startsWith(prefix)).map((call) => call.command);
const trayIcons = () => bridge.callsOf("set_tray_icon").map((call) => call.args.state);

beforeEach(() => {
  bridge = installBridgeDouble();
  bridge.handle("plugin:autostart|disable", () => null).handle("plugin:autostart|enable", () => null);
  state.value = { session: null, loading: true };
  state.panel = { mounts: 0, unmounts: 0, sessions: [] };
  online = true;
  vi.spyOn(navigator, "onLine", "get").mockImplementation(() => online);
  timerRunningFlag.current = false;
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("AppRoot's view", () => {
  it("shows nothing while loading, then the sign-in screen or the panel in one full-height container", async () => {
    const { container } = render(<AppRoot />);
    expect(container.innerHTML).toBe("");
    setSession(null);
    expect(container.firstElementChild?.className).toBe("h-full");
    expect(await screen.findByText("tela de entrada")).toBeTruthy();
    setSession(newSession("a"));
    expect(container.firstElementChild?.className).toBe("h-full");
    expect(await screen.findByText("painel de ana@vemra.test")).toBeTruthy();
    expect(screen.queryByText("tela de entrada")).toBeNull();
  });

  it("keeps the same panel through a token refresh and unmounts it at sign-out", async () => {
    render(<AppRoot />);
    const first = newSession("a");
    const refreshed = newSession("b");
    setSession(first);
    await screen.findByText("painel de ana@vemra.test");
    setSession(refreshed);
    expect(state.panel).toMatchObject({ mounts: 1, unmounts: 0 });
    expect(state.panel.sessions.at(-1)).toBe(refreshed);
    setSession(null);
    expect(state.panel).toMatchObject({ mounts: 1, unmounts: 1 });
    expect(await screen.findByText("tela de entrada")).toBeTruthy();
    setSession(newSession("c"));
    expect(state.panel).toMatchObject({ mounts: 2, unmounts: 1 });
  });
});

describe("AppRoot's start-at-login renewal", () => {
  it("renews once per new session, disable then enable, and never at sign-out", async () => {
    render(<AppRoot />);
    setSession(null);
    await settle();
    expect(commands("plugin:autostart")).toEqual([]);
    setSession(newSession("a"));
    await settle();
    expect(commands("plugin:autostart")).toEqual(["plugin:autostart|disable", "plugin:autostart|enable"]);
    setSession(newSession("refreshed"));
    await settle();
    expect(commands("plugin:autostart")).toHaveLength(4);
    setSession(null);
    await settle();
    expect(commands("plugin:autostart")).toHaveLength(4);
    setSession(newSession("signed in again"));
    await settle();
    expect(commands("plugin:autostart")).toHaveLength(6);
  });

  it("enables only once the disable has finished", async () => {
    let finishDisable!: () => void;
    bridge.handle("plugin:autostart|disable", () => new Promise<null>((resolve) => (finishDisable = () => resolve(null))));
    render(<AppRoot />);
    setSession(newSession("a"));
    await settle();
    expect(commands("plugin:autostart")).toEqual(["plugin:autostart|disable"]);
    finishDisable();
    await settle();
    expect(commands("plugin:autostart")).toEqual(["plugin:autostart|disable", "plugin:autostart|enable"]);
  });

  it("enables after a failed disable and ignores a failed enable", async () => {
    bridge
      .handle("plugin:autostart|disable", () => Promise.reject("registry unavailable"))
      .handle("plugin:autostart|enable", () => Promise.reject("registry unavailable"));
    render(<AppRoot />);
    setSession(newSession("a"));
    await settle();
    expect(commands("plugin:autostart")).toEqual(["plugin:autostart|disable", "plugin:autostart|enable"]);
    expect(screen.getByText("painel de ana@vemra.test")).toBeTruthy();
  });

  it("renews before it looks at the connection when the first render already has a session", async () => {
    online = false;
    state.value = { session: newSession("a"), loading: false };
    render(<AppRoot />);
    await settle();
    expect(bridge.calls.map((call) => call.command).slice(0, 2)).toEqual(["plugin:autostart|disable", "set_tray_icon"]);
  });
});

describe("AppRoot and the tray's connection state", () => {
  it.each([
    { case: "starting offline turns the tray offline at once", startOnline: false, running: false, events: [], icons: ["offline"] },
    { case: "starting online leaves the tray alone", startOnline: true, running: false, events: [], icons: [] },
    { case: "the network returning while no timer runs", startOnline: false, running: false, events: ["online"], icons: ["offline", "normal"] },
    { case: "the network returning while the timer runs", startOnline: false, running: true, events: ["online"], icons: ["offline"] },
    { case: "the network dropping while the timer runs", startOnline: true, running: true, events: ["offline"], icons: ["offline"] },
    {
      case: "the network dropping and returning while idle",
      startOnline: true,
      running: false,
      events: ["offline", "online"],
      icons: ["offline", "normal"],
    },
  ])("$case", ({ startOnline, running, events, icons }) => {
    online = startOnline;
    timerRunningFlag.current = running;
    render(<AppRoot />);
    for (const event of events) window.dispatchEvent(new Event(event));
    expect(trayIcons()).toEqual(icons);
  });

  it("a drop and return of the network bring back what the tray showed before, also after a sign-out with the timer running", () => {
    // the signed-out panel left the running timer's icon on the tray
    setTrayIcon("timer-active");
    render(<AppRoot />);
    setSession(null);
    window.dispatchEvent(new Event("offline"));
    window.dispatchEvent(new Event("online"));
    expect(trayIcons()).toEqual(["timer-active", "offline", "timer-active"]);
  });

  it("reads the timer's flag when the event arrives, also on the sign-in screen", () => {
    render(<AppRoot />);
    setSession(null);
    timerRunningFlag.current = true;
    window.dispatchEvent(new Event("online"));
    timerRunningFlag.current = false;
    window.dispatchEvent(new Event("online"));
    expect(trayIcons()).toEqual(["normal"]);
  });

  it("removes both handlers when it unmounts", () => {
    const { unmount } = render(<AppRoot />);
    unmount();
    window.dispatchEvent(new Event("offline"));
    window.dispatchEvent(new Event("online"));
    expect(trayIcons()).toEqual([]);
  });
});
