import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PROFILE_RETRY_MS, useProfile } from "./index";

// The hook's retries over a scripted profile read; the read itself is tested
// against the local back end in records.backend.test.ts.
const profiles = vi.hoisted(() => ({ read: vi.fn() }));
vi.mock("../../backend", () => {
  const query = { select: () => query, eq: () => query, abortSignal: () => query, single: () => profiles.read() };
  return { backendClient: { from: () => query } };
});

const ROW = { id: "u1", org_id: "o1", full_name: "Marina" };
const unreachable = { data: null, error: { message: "TypeError: fetch failed", code: "" } };
const wait = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));

beforeEach(() => {
  vi.useFakeTimers();
  profiles.read.mockReset();
});

afterEach(() => {
  vi.useRealTimers();
});

describe("useProfile", () => {
  it("reads the profile once when the back end answers", async () => {
    profiles.read.mockResolvedValue({ data: ROW, error: null });
    const { result } = renderHook(() => useProfile("u1"));
    await wait(0);
    expect(result.current).toEqual(ROW);
    await wait(5 * PROFILE_RETRY_MS);
    expect(profiles.read).toHaveBeenCalledTimes(1);
  });

  it("tries a failed read again every period until the back end answers", async () => {
    profiles.read.mockResolvedValueOnce(unreachable).mockResolvedValueOnce(unreachable).mockResolvedValue({ data: ROW, error: null });
    const { result } = renderHook(() => useProfile("u1"));
    await wait(PROFILE_RETRY_MS - 1);
    expect([profiles.read.mock.calls.length, result.current]).toEqual([1, null]);
    await wait(1);
    expect([profiles.read.mock.calls.length, result.current]).toEqual([2, null]);
    await wait(PROFILE_RETRY_MS);
    expect([profiles.read.mock.calls.length, result.current]).toEqual([3, ROW]);
    await wait(5 * PROFILE_RETRY_MS);
    expect(profiles.read).toHaveBeenCalledTimes(3);
  });

  it("stops trying once its owner is gone", async () => {
    profiles.read.mockResolvedValue(unreachable);
    const { unmount } = renderHook(() => useProfile("u1"));
    await wait(0);
    unmount();
    await wait(5 * PROFILE_RETRY_MS);
    expect(profiles.read).toHaveBeenCalledTimes(1);
  });
});
