import { join } from "node:path";
import { repository } from "./paths.js";
import { run } from "./processes.js";
import { eventually, sleep } from "./wait.js";

const probe = join(repository, "scripts/desktop-probe.sh");

/** Runs one of the desktop probe's shell functions and returns what it prints. */
async function probeCall(workDir, script) {
  return (await run("bash", ["-c", `source "${probe}"; ${script}`], { env: { ...process.env, PROBE_WORK: workDir } })).trim();
}

export const xdotool = (...args) => run("xdotool", args.map(String));

/** The program's windows on the virtual desktop: its panel and its docked tray icon. */
export async function findProgramWindows(workDir) {
  const found = () => probeCall(workDir, 'find_windows && echo "$panel $icon"');
  await eventually("the tray icon docks and the panel window exists", () => found().catch(() => null), 30);
  await sleep(700); // the tray host settles a newly docked icon in a few steps
  const [panel, icon] = (await found()).split(" ");
  return new DesktopWindows(workDir, panel, icon);
}

class DesktopWindows {
  constructor(workDir, panel, icon) {
    this.workDir = workDir;
    this.panel = panel;
    this.icon = icon;
  }

  /** {width, height, x, y, viewable} of a window. */
  async geometry(id) {
    const [width, height, x, y, state] = (await probeCall(this.workDir, `geometry ${id}`)).split(" ");
    return { width: Number(width), height: Number(height), x: Number(x), y: Number(y), viewable: state === "IsViewable" };
  }

  async panelShown() {
    return (await this.geometry(this.panel)).viewable;
  }

  /** The state whose image the tray icon shows ("normal", "offline", ...). */
  trayState() {
    return probeCall(this.workDir, `tray_state ${this.icon}`);
  }

  async expectTray(state, seconds = 15) {
    let seen;
    await eventually(`the tray shows "${state}"`, async () => (seen = await this.trayState()) === state, seconds).catch(() => {
      throw new Error(`the tray shows "${seen}" instead of "${state}"`);
    });
  }

  async clickIcon(button = 1) {
    const { width, height, x, y } = await this.geometry(this.icon);
    await xdotool("mousemove", x + Math.floor(width / 2), y + Math.floor(height / 2), "click", button);
  }

  /** Shows the panel as a user does, with a left click on the tray icon, unless it is shown. */
  async showPanel() {
    if (await this.panelShown()) return;
    await this.clickIcon(1);
    await eventually("a left click on the tray icon shows the panel", () => this.panelShown(), 10);
  }

  /** Chooses the tray menu's item at this place (1: open, 2: settings, 3: quit). */
  async chooseTrayItem(place) {
    await this.clickIcon(3);
    await sleep(700);
    await xdotool("key", ...Array(place).fill("Down"), "Return");
  }

  /** Screenshots of the panel (when shown) and of the whole desktop. */
  async screenshots(prefix) {
    const shots = [];
    if (await this.panelShown().catch(() => false)) {
      await run("import", ["-window", this.panel, `${prefix}-panel.png`]).then(() => shots.push(`${prefix}-panel.png`), () => {});
    }
    await run("import", ["-window", "root", `${prefix}-desktop.png`]).then(() => shots.push(`${prefix}-desktop.png`), () => {});
    return shots;
  }
}
