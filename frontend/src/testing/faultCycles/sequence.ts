/**
 * Random sequences of what a user and the world do to the timer, drawn from
 * a seed so that a failing sequence can be run again exactly.
 */

export type Step =
  | { kind: "start" }
  | { kind: "pause" }
  | { kind: "finalise" }
  | { kind: "cut" }
  | { kind: "stall" }
  | { kind: "restore" }
  | { kind: "restart" }
  | { kind: "switch-user" }
  | { kind: "switch-back" }
  | { kind: "clock-jump"; minutes: number }
  | { kind: "wait"; ms: number };

/** A small fast generator of numbers in [0, 1) (mulberry32). */
export function seededRandom(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const WEIGHTS: [Step["kind"], number][] = [
  ["start", 6],
  ["pause", 4],
  ["finalise", 2],
  ["cut", 2],
  ["stall", 1],
  ["restore", 3],
  ["restart", 2],
  ["switch-user", 1],
  ["switch-back", 1],
  ["clock-jump", 1],
  ["wait", 2],
];
const TOTAL_WEIGHT = WEIGHTS.reduce((sum, [, weight]) => sum + weight, 0);

/** The steps of sequence `seed`: `length` of them, at most one stall. */
export function drawSequence(seed: number, length = 12): Step[] {
  const random = seededRandom(seed);
  const steps: Step[] = [];
  while (steps.length < length) {
    let pick = random() * TOTAL_WEIGHT;
    const [kind] = WEIGHTS.find(([, weight]) => (pick -= weight) < 0) ?? WEIGHTS[0]!;
    if (kind === "stall" && steps.some((step) => step.kind === "stall")) continue;
    if (kind === "clock-jump") steps.push({ kind, minutes: 1 + Math.floor(random() * 15) });
    else if (kind === "wait") steps.push({ kind, ms: 200 + Math.floor(random() * 1500) });
    else steps.push({ kind } as Step);
  }
  return steps;
}

export function stepText(step: Step): string {
  if (step.kind === "clock-jump") return `clock-jump +${step.minutes} min`;
  if (step.kind === "wait") return `wait ${step.ms} ms`;
  return step.kind;
}
