import { act, renderHook } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { installBridgeDouble, type BridgeDouble } from "../../platform/testing/bridgeDouble";
import type { NotificationRow } from "./fetchNotifications";
import { useNotifications } from "./useNotifications";

// The feed's logic over a scripted client; its tests against the local back
// end live in notifications.backend.test.tsx.
interface Feed {
  name: string;
  filter: unknown;
  insert: (row: NotificationRow) => void;
  removed: boolean;
}
const client = vi.hoisted(() => ({
  reads: [] as { resolve: (rows: unknown[]) => void; reject: (error: unknown) => void }[],
  feeds: [] as Feed[],
}));
// the real change feed over the scripted client
vi.mock("../../backend/backendClient", () => {
  const read = () => new Promise((resolve, reject) => client.reads.push({ resolve: (rows) => resolve({ data: rows, error: null }), reject }));
  const query = { select: () => query, order: () => query, limit: read };
  return {
    backendClient: {
      from: () => query,
      channel: (name: string) => {
        const feed: Feed = { name, filter: null, insert: () => undefined, removed: false };
        client.feeds.push(feed);
        const channel = {
          feed,
          on: (_kind: string, filter: unknown, callback: (change: { new: NotificationRow }) => void) => {
            feed.filter = filter;
            feed.insert = (row) => callback({ new: row });
            return channel;
          },
          subscribe: () => channel,
        };
        return channel;
      },
      removeChannel: async (channel: { feed: Feed }) => void (channel.feed.removed = true),
    },
  };
});

const row = (n: number, body: string | null = `Corpo ${n}`): NotificationRow => ({
  id: `n${n}`,
  type: "stage",
  title: `Aviso ${n}`,
  body,
  link: null,
  created_at: `2026-03-02T09:0${n}:00.000Z`,
  read_at: null,
});

let bridge: BridgeDouble;
const flush = () => act(async () => void (await new Promise((resolve) => setTimeout(resolve, 0))));

beforeEach(() => {
  bridge = installBridgeDouble();
  client.reads.length = 0;
  client.feeds.length = 0;
});

describe("useNotifications over a scripted client", () => {
  it("without a user id reads nothing and subscribes to nothing", async () => {
    const { result } = renderHook(() => useNotifications(""));
    await flush();
    expect(result.current).toEqual([]);
    expect([client.reads.length, client.feeds.length]).toEqual([0, 0]);
  });

  it("subscribes to the user's inserts; the first read's answer replaces rows that arrived before it", async () => {
    const { result } = renderHook(() => useNotifications("u1"));
    await flush();
    expect(client.feeds[0]).toMatchObject({
      name: "notifications:u1",
      filter: { event: "INSERT", schema: "public", table: "notifications", filter: "user_id=eq.u1" },
    });
    act(() => client.feeds[0]!.insert(row(9)));
    expect(result.current.map((r) => r.id)).toEqual(["n9"]);
    await act(async () => client.reads[0]!.resolve([row(2), row(1)]));
    expect(result.current.map((r) => r.id)).toEqual(["n2", "n1"]);
  });

  it("a failed first read keeps what the feed brought and is not repeated", async () => {
    const { result } = renderHook(() => useNotifications("u1"));
    await flush();
    act(() => client.feeds[0]!.insert(row(3)));
    await act(async () => client.reads[0]!.reject(new TypeError("fetch failed")));
    expect(result.current.map((r) => r.id)).toEqual(["n3"]);
    expect(client.reads).toHaveLength(1);
  });

  it("a new user id makes the old run stale: its late answer and its channel are dropped", async () => {
    const hook = renderHook(({ user }) => useNotifications(user), { initialProps: { user: "u1" } });
    await flush();
    hook.rerender({ user: "u2" });
    await flush();
    expect(client.feeds.map((feed) => [feed.name, feed.removed])).toEqual([
      ["notifications:u1", true],
      ["notifications:u2", false],
    ]);
    await act(async () => client.reads[0]!.resolve([row(1)]));
    act(() => client.feeds[0]!.insert(row(4)));
    expect(hook.result.current).toEqual([]);
    expect(bridge.notices()).toEqual([]);
    await act(async () => client.reads[1]!.resolve([row(2)]));
    expect(hook.result.current.map((r) => r.id)).toEqual(["n2"]);
  });

  it("removes its channel at unmount", async () => {
    const hook = renderHook(() => useNotifications("u1"));
    await flush();
    hook.unmount();
    await flush();
    expect(client.feeds.map((feed) => feed.removed)).toEqual([true]);
  });
});
