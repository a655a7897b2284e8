/**
 * Runs one fault sequence with the real timer, queue and back-end client
 * against the local back end, as the panel would: two users of one office on
 * one computer, the page's network link cut, stalled and restored, restarts
 * over the stored files and jumps of the clock. Then every session is ended,
 * every record sent, and the back end's entries compared with what was done.
 */
import { act, cleanup, renderHook, type RenderHookResult } from "@testing-library/react";
import { StrictMode } from "react";
import { vi } from "vitest";
import type { ActiveProject } from "../../features/projects";
import type { Timer } from "../../features/timer";
import {
  adminClient,
  closePages,
  entriesOf,
  eventually,
  loadPage,
  network,
  restartedDouble,
  signIn,
  type Account,
} from "../localBackend";
import { NetworkLink } from "../networkLink";
import { jumpClock, restoreClock, shiftClock } from "./shiftedClock";
import { drawSequence, stepText, type Step } from "./sequence";
import { tally, type FaultCounts, type WorkedSession } from "./tally";

export const PRESS_ANSWER_MS = 10_000;
const SETTLE_MS = 45_000;
/** How often the user presses "finalise" again at the end while a stop fails and says so. */
const FINALISE_ATTEMPTS = 3;

export interface SequenceReport {
  seed: number;
  steps: string[];
  log: string[];
  counts: FaultCounts;
  /** Why the sequence could not go on, when it could not. */
  stopped?: string;
}

type Page = Awaited<ReturnType<typeof loadPage>>;
type Double = Page["double"];

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/** Whether the promise settles within `ms` of the real clock. */
async function within(promise: PromiseLike<unknown>, ms: number): Promise<boolean> {
  // act() gives a thenable whose then() returns nothing: made a promise first.
  const settled = Promise.resolve(promise).then(
    () => true,
    () => true,
  );
  return Promise.race([settled, sleep(ms).then(() => false)]);
}

class FaultSequence {
  readonly log: string[] = [];
  readonly sessions: WorkedSession[] = [];
  unanswered = 0;
  private online = true;
  private linkState: "connected" | "cut" | "stalled" = "connected";
  private page!: Page;
  /** The running program's own way to the network link: closed when the program ends. */
  private gate: NetworkLink | null = null;
  private hook: RenderHookResult<Timer, unknown> | null = null;
  private projects: ActiveProject[] = [];
  private signedIn = 0;
  /** The start press of each user's session still running, by user. */
  private readonly open = new Map<number, number>();
  private readonly presses: Promise<unknown>[] = [];

  constructor(private readonly users: [Account, Account]) {}

  private timer(): Timer {
    const timer = this.hook?.result.current;
    if (!timer) throw new Error("no timer on the panel");
    return timer;
  }

  async begin(): Promise<void> {
    vi.spyOn(navigator, "onLine", "get").mockImplementation(() => this.online);
    this.page = await this.startProgram();
    await signIn(this.page, this.users[0]);
    await this.mount();
  }

  /**
   * Loads the page as a new program: its requests go through a gate of its
   * own in front of the network link, so that once the program has ended it
   * sends nothing more, as a killed program would.
   */
  private async startProgram(double?: Double): Promise<Page> {
    this.gate = await NetworkLink.open(network().url);
    vi.stubEnv("VITE_BACKEND_ADDRESS", this.gate.url);
    return loadPage(double);
  }

  /** Ends the program: its open connections drop, and it reaches nothing any more. */
  private async endProgram(): Promise<void> {
    await this.gate?.close();
    this.gate = null;
  }

  private async mount(): Promise<void> {
    const user = this.users[this.signedIn]!;
    const page = this.page;
    // The list as the panel last read it, when the back end does not give it now.
    const listed = page.projects.fetchProjects().then(
      (projects) => (this.projects = projects),
      () => undefined,
    );
    await within(listed, PRESS_ANSWER_MS);
    this.hook = renderHook(() => page.timer.useTimer(user.userId, user.orgId), { wrapper: StrictMode });
    await eventually(() => !this.timer().loading, PRESS_ANSWER_MS).catch(() => {
      this.unanswered++;
      this.log.push("  the panel was still loading after 10 s");
    });
  }

  private unmount(): void {
    cleanup();
    this.hook = null;
  }

  /** A press of the user; counted when it has no answer within 10 s. */
  private async press(name: string, operation: (timer: Timer) => Promise<void>): Promise<number> {
    const at = Date.now();
    const done = Promise.resolve(act(() => operation(this.timer())));
    this.presses.push(done);
    if (!(await within(done, PRESS_ANSWER_MS))) {
      this.unanswered++;
      this.log.push(`  ${name}: no answer after 10 s`);
    }
    return at;
  }

  private announceOnline(): void {
    this.online = true;
    act(() => void window.dispatchEvent(new Event("online")));
  }

  private async switchTo(index: number): Promise<boolean> {
    if (this.linkState !== "connected") {
      this.log.push("  skipped: signing in needs the network");
      return false;
    }
    const signOut = this.page.backend.backendClient.auth.signOut({ scope: "local" });
    if (!(await within(signOut, PRESS_ANSWER_MS))) {
      this.unanswered++;
      this.log.push("  Sair: no answer after 10 s");
    }
    this.unmount();
    this.signedIn = index;
    await signIn(this.page, this.users[index]!);
    await this.mount();
    return true;
  }

  async run(step: Step): Promise<void> {
    const timer = this.timer();
    switch (step.kind) {
      case "start": {
        if (timer.mode === "running" || timer.hasPendingSync) {
          this.log.push(`  skipped: the timer is ${timer.mode}${timer.hasPendingSync ? ", a session waits" : ""}`);
          return;
        }
        if (!timer.project) {
          const project = this.projects.find((candidate) => candidate.id === this.users[0].projects[0]!.id);
          if (!project) return void this.log.push("  skipped: no project listed");
          act(() => this.timer().selectProject(project));
        }
        const at = await this.press("start", (t) => t.start());
        if (this.timer().mode === "running" && !this.open.has(this.signedIn)) this.open.set(this.signedIn, at);
        return;
      }
      case "pause":
      case "finalise": {
        if (timer.mode !== "running" && (step.kind === "pause" || timer.mode === "idle")) {
          return void this.log.push(`  skipped: the timer is ${timer.mode}`);
        }
        const at = await this.press(step.kind, (t) => (step.kind === "pause" ? t.pause() : t.finalize()));
        // A stop that failed says so and leaves the timer running: the user goes on working.
        if (this.timer().mode === "running") this.log.push(`  still running: ${this.timer().error ?? "no error shown"}`);
        else this.endSession(at);
        return;
      }
      case "cut":
        this.online = false;
        this.linkState = "cut";
        network().cut();
        return;
      case "stall":
        this.linkState = "stalled";
        network().stall();
        return;
      case "restore":
        this.linkState = "connected";
        network().restore();
        this.announceOnline();
        return;
      case "restart":
        this.unmount();
        await this.endProgram();
        this.page = await this.startProgram(restartedDouble(this.page.double));
        await this.mount();
        return;
      case "switch-user":
      case "switch-back": {
        const target = step.kind === "switch-user" ? 1 : 0;
        if (target === this.signedIn) return void this.log.push("  skipped: already signed in");
        await this.switchTo(target);
        return;
      }
      case "clock-jump":
        jumpClock(step.minutes * 60_000);
        return;
      case "wait":
        await sleep(step.ms);
        return;
    }
  }

  private endSession(at: number): void {
    const started = this.open.get(this.signedIn);
    if (started === undefined) return;
    this.sessions.push({ profileId: this.users[this.signedIn]!.userId, startMs: started, endMs: at });
    this.open.delete(this.signedIn);
  }

  /** Back online; each user in turn ends what still runs and waits for the queue to empty. */
  async settle(): Promise<void> {
    this.log.push("settle");
    this.linkState = "connected";
    network().restore();
    this.announceOnline();
    for (const index of [this.signedIn, 1 - this.signedIn]) {
      if (index !== this.signedIn && !(await this.switchTo(index))) continue;
      await this.waitForQueue();
      if (this.open.has(index)) {
        // Back online, the panel may take a read to show the session again.
        await eventually(() => this.timer().mode === "running", PRESS_ANSWER_MS).catch(() => undefined);
        if (this.timer().mode === "running") {
          this.endSession(await this.finaliseUntilStopped());
        } else {
          this.log.push(`  the panel shows ${this.timer().mode} over a session the user still works`);
          this.endSession(Date.now());
        }
        await this.waitForQueue();
      }
    }
    await within(Promise.allSettled(this.presses), SETTLE_MS);
  }

  /**
   * Finalises as the user would once online: a stop that fails says so and
   * leaves the timer running, and the user presses again. Gives the last press.
   */
  private async finaliseUntilStopped(): Promise<number> {
    let at = Date.now();
    for (let attempt = 1; attempt <= FINALISE_ATTEMPTS; attempt++) {
      at = await this.press("finalise", (t) => t.finalize());
      if (this.timer().mode !== "running") break;
      this.log.push(`  finalise ${attempt} left it running: ${this.timer().error ?? "no error shown"}`);
    }
    return at;
  }

  private async waitForQueue(): Promise<void> {
    await eventually(() => !this.timer().hasPendingSync, SETTLE_MS).catch(() => {
      this.log.push(`  a queued session was still waiting after ${SETTLE_MS / 1000} s`);
    });
  }

  async end(): Promise<void> {
    this.unmount();
    await closePages();
    await this.endProgram();
    vi.stubEnv("VITE_BACKEND_ADDRESS", network().url);
    network().restore();
    vi.restoreAllMocks();
  }
}

async function clearEntries(users: Account[]): Promise<void> {
  const { error } = await adminClient()
    .from("time_entries")
    .delete()
    .in(
      "profile_id",
      users.map((user) => user.userId),
    );
  if (error) throw new Error(`cannot clear the entries: ${JSON.stringify(error)}`);
}

/** Runs sequence `seed` for two users of one office; the back end's entries of both are cleared first. */
export async function runFaultSequence(seed: number, users: [Account, Account]): Promise<SequenceReport> {
  const steps = drawSequence(seed);
  await clearEntries(users);
  shiftClock();
  const sequence = new FaultSequence(users);
  let stopped: string | undefined;
  try {
    await sequence.begin();
    const begun = performance.now();
    const elapsed = () => `${((performance.now() - begun) / 1000).toFixed(1)} s`;
    for (const step of steps) {
      sequence.log.push(`${elapsed()} ${stepText(step)}`);
      await sequence.run(step);
    }
    await sequence.settle();
    sequence.log.push(`${elapsed()} settled`);
  } catch (error) {
    stopped = String(error);
    sequence.log.push(`stopped: ${stopped}`);
  } finally {
    await sequence.end();
    restoreClock();
  }
  const entries = [...(await entriesOf(users[0].userId)), ...(await entriesOf(users[1].userId))];
  const counts = tally(sequence.sessions, entries, sequence.unanswered);
  const booked = entries.map(
    (entry) =>
      `  ${entry.profile_id === users[0].userId ? "A" : "B"} ${entry.started_at} – ${entry.ended_at ?? "open"}`,
  );
  const worked = sequence.sessions.map(
    (session) =>
      `  ${session.profileId === users[0].userId ? "A" : "B"} ${new Date(session.startMs).toISOString()} – ${new Date(session.endMs).toISOString()}`,
  );
  return {
    seed,
    steps: steps.map(stepText),
    log: [...sequence.log, "worked:", ...worked, "booked:", ...booked],
    counts,
    stopped,
  };
}
