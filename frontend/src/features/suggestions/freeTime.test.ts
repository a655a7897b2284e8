import { beforeEach, describe, expect, it, vi } from "vitest";
import { installBridgeDouble } from "../../platform/testing/bridgeDouble";
import { freeTimeIn, uncoveredParts, type TimeSpan } from "./freeTime";

const api = vi.hoisted(() => ({ fetchOwnEntriesInSpan: vi.fn() }));
vi.mock("../../backend", () => ({ backendClient: {} }));
vi.mock("../records", () => ({ fetchOwnEntriesInSpan: api.fetchOwnEntriesInSpan }));

const spans = (...pairs: [number, number][]): TimeSpan[] => pairs.map(([start, end]) => ({ start, end }));

describe("uncoveredParts of the span 0-100", () => {
  it.each<[string, TimeSpan[], TimeSpan[]]>([
    ["nothing covered", [], spans([0, 100])],
    ["covers reaching past both ends", spans([-5, 10], [90, 200]), spans([10, 90])],
    ["covers overlapping each other", spans([10, 40], [20, 30], [35, 50]), spans([0, 10], [50, 100])],
    ["covers out of order, one touching the next", spans([60, 70], [10, 20], [20, 30]), spans([0, 10], [30, 60], [70, 100])],
    ["an open cover", spans([30, Number.POSITIVE_INFINITY]), spans([0, 30])],
    ["covers outside the span", spans([-50, -10], [100, 120]), spans([0, 100])],
    ["one cover of all of it", spans([0, 100]), []],
  ])("%s", (_name, covered, free) => {
    expect(uncoveredParts({ start: 0, end: 100 }, covered)).toEqual(free);
  });
});

describe("freeTimeIn", () => {
  const T = Date.parse("2026-03-02T09:00:00.000Z");
  const at = (seconds: number) => new Date(T + seconds * 1000).toISOString();

  beforeEach(() => {
    api.fetchOwnEntriesInSpan.mockReset().mockResolvedValue([{ started_at: at(0), ended_at: at(60) }]);
  });

  it("counts the timer's session that waits in the queue as booked", async () => {
    const double = installBridgeDouble();
    double.storeFiles.set("queue.dat", {
      pending_timer_session: {
        localId: "l1",
        orgId: "o1",
        projectId: "p1",
        projectName: "Casa Nova",
        stageId: null,
        startedAt: at(200),
        endedAt: null,
      },
    });
    expect(await freeTimeIn("u1", { start: T, end: T + 300_000 })).toEqual(spans([T + 60_000, T + 200_000]));
    expect(api.fetchOwnEntriesInSpan).toHaveBeenCalledWith("u1", at(0), at(300));
  });
});
