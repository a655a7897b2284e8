/**
 * A wall clock that can jump forward, as after the computer slept: `Date`
 * and `Date.now()` read the real clock plus the jumps so far; timers and
 * `performance.now()` go on as they were.
 */
import { vi } from "vitest";

const RealDate = Date;
let offsetMs = 0;

class ShiftedDate extends RealDate {
  constructor(...args: unknown[]) {
    if (args.length === 0) super(RealDate.now() + offsetMs);
    else super(...(args as [number, number]));
  }

  static override now(): number {
    return RealDate.now() + offsetMs;
  }
}

export function shiftClock(): void {
  offsetMs = 0;
  vi.stubGlobal("Date", ShiftedDate);
}

export function jumpClock(ms: number): void {
  offsetMs += ms;
}

export function restoreClock(): void {
  vi.unstubAllGlobals();
  offsetMs = 0;
}
