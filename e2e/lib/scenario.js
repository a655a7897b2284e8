import { mkdirSync, mkdtempSync, readFileSync, rmSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { DEMO_EMAIL, DEMO_PASSWORD, startBackend } from "./backend.js";
import { findProgramWindows } from "./desktop.js";
import { startNoticeDaemon } from "./notices.js";
import { Panel } from "./panel.js";
import { evidenceRoot, programBinary } from "./paths.js";
import { startKeyring } from "./keyring.js";
import { startProgram } from "./program.js";

/**
 * One scenario on the virtual desktop of its run (scripts/with-desktop.sh in a
 * network namespace of its own): a fresh data folder and keyring, the
 * session's notification daemon, the local back end with its seed, and the
 * real program started by WebDriver. A failing scenario leaves screenshots of
 * the panel and the desktop and the program's output in build/e2e/NAME/.
 */
export function scenario(name, body, { timeout = 240_000 } = {}) {
  test(name, { timeout }, async (t) => {
    const world = await World.create(name.replace(/[^a-z0-9]+/gi, "-").toLowerCase(), t);
    try {
      await body(world);
    } catch (error) {
      await world.keepEvidence();
      throw error;
    } finally {
      await world.close();
    }
  });
}

class World {
  static async create(slug, t) {
    const evidence = join(evidenceRoot, slug);
    rmSync(evidence, { recursive: true, force: true });
    mkdirSync(evidence, { recursive: true });
    // A short name whatever the title: the keyring's socket lives under it, and
    // a Unix socket's name is at most 108 bytes.
    const home = mkdtempSync(join(tmpdir(), "vt-"));
    const world = new World(t, evidence, home);
    world.keyring = await startKeyring(world.environment, join(evidence, "keyring.log"));
    world.notices = await startNoticeDaemon(join(evidence, "notices.log"));
    world.backend = await startBackend(join(home, "backend"), join(evidence, "backend.log"));
    return world;
  }

  constructor(t, evidence, home) {
    this.t = t;
    this.evidence = evidence;
    this.home = home;
    this.data = join(home, "data");
    this.config = join(home, "config");
    this.programLog = join(evidence, "program.log");
    const runtime = join(home, "run");
    mkdirSync(this.data, { recursive: true });
    mkdirSync(this.config, { recursive: true });
    mkdirSync(runtime, { mode: 0o700 });
    this.environment = {
      ...process.env,
      HOME: home,
      XDG_DATA_HOME: this.data,
      XDG_CONFIG_HOME: this.config,
      XDG_CACHE_HOME: join(home, "cache"),
      XDG_RUNTIME_DIR: runtime,
    };
    this.program = null;
  }

  /** The program's data folder (its store files). */
  get storeFolder() {
    return join(this.data, "com.vemra.tandem");
  }

  /**
   * Starts the program (ended first if it runs), the debug build unless
   * another copy is given; `panel` and `desktop` follow it.
   */
  async startProgram(binary = programBinary) {
    if (this.program) await this.stopProgram();
    this.program = await startProgram({ binary, env: this.environment, log: this.programLog });
    this.panel = new Panel(this.program.driver);
    this.desktop = await findProgramWindows(this.home);
    return this.program;
  }

  /** Starts the program and signs the demo user in through the panel's form. */
  async signIn() {
    if (!this.program) await this.startProgram();
    await this.desktop.showPanel();
    await this.panel.signIn(DEMO_EMAIL, DEMO_PASSWORD);
    await this.panel.expectMainPanel();
  }

  async stopProgram() {
    await this.program?.stop();
    this.program = null;
  }

  async killProgram() {
    await this.program.kill();
    this.program = null;
  }

  /** Reports a step of the scenario as passed. */
  passed(what) {
    this.t.diagnostic(`ok - ${what}`);
  }

  async keepEvidence() {
    const shots = this.desktop ? await this.desktop.screenshots(join(this.evidence, "failure")) : [];
    const output = existsSync(this.programLog) ? readFileSync(this.programLog, "utf8") : "(the program did not start)";
    console.error(`--- program output (${this.programLog}):\n${output.split("\n").slice(-60).join("\n")}`);
    console.error(`--- notices seen: ${JSON.stringify(this.notices?.notices ?? [])}`);
    for (const shot of shots) console.error(`--- screenshot: ${shot}`);
  }

  async close() {
    await this.stopProgram().catch(() => {});
    await this.backend?.stop().catch(() => {});
    await this.notices?.stop().catch(() => {});
    await this.keyring?.stop().catch(() => {});
    rmSync(this.home, { recursive: true, force: true });
  }
}
