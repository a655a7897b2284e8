import { beforeEach, describe, expect, it } from "vitest";
import { openStore, storeOpenedOnce } from "./store";
import { installBridgeDouble, type BridgeDouble } from "./testing/bridgeDouble";
import { deferred } from "./testing/deferred";

let bridge: BridgeDouble;
beforeEach(() => {
  bridge = installBridgeDouble();
  bridge.storeFiles.set("queue.dat", { item: { n: 1 } });
});

const reads = () => bridge.callsOf("plugin:store|get").map((call) => call.args.key);

/** Holds the answers of store reads until released. */
function holdReads() {
  const read = bridge.handlerOf("plugin:store|get")!;
  const held = deferred();
  bridge.handle("plugin:store|get", async (args) => {
    const value = read(args);
    await held.promise;
    return value;
  });
  return { release: () => (bridge.handle("plugin:store|get", read), held.resolve()) };
}

describe("a store's kept reads", () => {
  it("reads each key once for the page's life, concurrent readers included; changes keep what they left", async () => {
    const store = await openStore("queue.dat");
    expect(await Promise.all([store.get("item"), store.get("item"), store.get("absent")])).toEqual([{ n: 1 }, { n: 1 }, undefined]);
    expect(await store.get("absent")).toBeUndefined();
    await store.set("item", { n: 2 });
    expect(await store.get("item")).toEqual({ n: 2 });
    expect(await store.delete("item")).toBe(true);
    expect(await store.get("item")).toBeUndefined();
    await store.set("absent", true);
    expect(await store.get("absent")).toBe(true);
    await store.save();
    expect(reads()).toEqual(["item", "absent"]);
    expect(bridge.storeFiles.get("queue.dat")).toEqual({ absent: true });
  });

  it.each([
    ["written", (store: Awaited<ReturnType<typeof openStore>>) => store.set("item", { n: 2 }), { n: 2 }],
    ["deleted", (store: Awaited<ReturnType<typeof openStore>>) => store.delete("item"), undefined],
  ])("a read still running when the key is %s answers the old value but keeps nothing", async (_name, change, expected) => {
    const store = await openStore("queue.dat");
    const { release } = holdReads();
    const before = store.get("item");
    await change(store);
    release();
    expect(await before).toEqual({ n: 1 });
    expect(await store.get("item")).toEqual(expected);
    expect(reads()).toEqual(["item"]);
  });

  it("a failed read or change keeps nothing: the next read asks the service", async () => {
    const store = await openStore("queue.dat");
    const read = bridge.handlerOf("plugin:store|get")!;
    bridge.handle("plugin:store|get", () => {
      throw "store busy";
    });
    await expect(store.get("item")).rejects.toBe("store busy");
    bridge.handle("plugin:store|get", read);
    expect(await store.get("item")).toEqual({ n: 1 });
    bridge.handle("plugin:store|set", () => {
      throw "refused";
    });
    await expect(store.set("item", { n: 2 })).rejects.toBe("refused");
    expect(await store.get("item")).toEqual({ n: 1 });
    expect(reads()).toEqual(["item", "item", "item"]);
  });

  it("gives every caller its own copy", async () => {
    const store = await openStore("queue.dat");
    (await store.get<{ n: number }>("item"))!.n = 5;
    const written = { n: 7 };
    await store.set("item", written);
    written.n = 8;
    expect(await store.get("item")).toEqual({ n: 7 });
  });
});

describe("storeOpenedOnce", () => {
  it("opens the file once for a page load, its failure included; the next page load opens it anew", async () => {
    const open = storeOpenedOnce("queue.dat");
    bridge.failingStores.add("queue.dat");
    const [first, second] = [open(), open()];
    expect(first).toBe(second);
    await expect(first).rejects.toBe("cannot open queue.dat");
    bridge.failingStores.delete("queue.dat");
    await expect(open()).rejects.toBe("cannot open queue.dat");
    expect(bridge.callsOf("plugin:store|load")).toHaveLength(1);

    const next = installBridgeDouble();
    next.storeFiles.set("queue.dat", { item: "next" });
    expect(await (await open()).get("item")).toBe("next");
    expect(next.callsOf("plugin:store|load")).toHaveLength(1);
  });
});
