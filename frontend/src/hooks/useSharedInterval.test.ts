import { renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useSharedInterval } from "./useSharedInterval";

beforeEach(() => {
  vi.useFakeTimers({ now: 0 });
});
afterEach(() => {
  vi.useRealTimers();
});

describe("useSharedInterval", () => {
  it("callers of one period share one timer and are called in the same tick, every period", () => {
    const calls: [string, number][] = [];
    const mount = (name: string) => renderHook(() => useSharedInterval(() => calls.push([name, Date.now()]), 120_000));
    const first = mount("session");
    vi.advanceTimersByTime(40);
    mount("timer");
    mount("projects");
    expect(vi.getTimerCount()).toBe(1);
    vi.advanceTimersByTime(120_000 - 40 - 1);
    expect(calls).toEqual([]);
    vi.advanceTimersByTime(1);
    vi.advanceTimersByTime(120_000);
    expect(calls).toEqual([
      ["session", 120_000],
      ["timer", 120_000],
      ["projects", 120_000],
      ["session", 240_000],
      ["timer", 240_000],
      ["projects", 240_000],
    ]);
    first.unmount();
    vi.advanceTimersByTime(120_000);
    expect(calls.slice(6).map(([name]) => name)).toEqual(["timer", "projects"]);
  });

  it("keeps periods apart, calls the newest callback, stops while null, and leaves no timer behind", () => {
    const often = vi.fn();
    const { rerender, unmount } = renderHook(({ periodMs, callback }) => useSharedInterval(callback, periodMs), {
      initialProps: { periodMs: 1_000 as number | null, callback: often },
    });
    const seldom = renderHook(() => useSharedInterval(vi.fn(), 5_000));
    expect(vi.getTimerCount()).toBe(2);
    vi.advanceTimersByTime(2_000);
    expect(often).toHaveBeenCalledTimes(2);
    const newer = vi.fn();
    rerender({ periodMs: 1_000, callback: newer });
    vi.advanceTimersByTime(1_000);
    expect([often.mock.calls.length, newer.mock.calls.length]).toEqual([2, 1]);
    rerender({ periodMs: null, callback: newer });
    vi.advanceTimersByTime(3_000);
    expect(newer).toHaveBeenCalledTimes(1);
    unmount();
    seldom.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });

  it("a caller that leaves during a tick is not called in it", () => {
    const calls: string[] = [];
    let leave = () => undefined as void;
    renderHook(() => useSharedInterval(() => (calls.push("first"), leave()), 1_000));
    const second = renderHook(() => useSharedInterval(() => calls.push("second"), 1_000));
    leave = () => second.unmount();
    vi.advanceTimersByTime(1_000);
    expect(calls).toEqual(["first"]);
  });
});
