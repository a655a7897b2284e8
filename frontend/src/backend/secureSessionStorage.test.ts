import { describe, expect, it } from "vitest";
import { installBridgeDouble } from "../platform/testing/bridgeDouble";
import { deferred } from "../platform/testing/deferred";
import type { AsyncTextStorage } from "./secureSessionStorage";
import { reloadSessionStorage } from "./testing/reloadSessionStorage";

const freshStorage = () => reloadSessionStorage(installBridgeDouble());

describe("secureSessionStorage", () => {
  it("writes sealed values into session.dat and reads them back", async () => {
    const { double, storage } = await freshStorage();
    await storage.setItem("sb-127-auth-token", '{"access_token":"tok-123"}');
    const document = double.storeFiles.get("session.dat")!;
    const sealed = document["sb-127-auth-token"] as string;
    expect(sealed).toMatch(/^[A-Za-z0-9+/]{16}\.[A-Za-z0-9+/=]+$/);
    expect(JSON.stringify(document)).not.toContain("tok-123");
    expect(await storage.getItem("sb-127-auth-token")).toBe('{"access_token":"tok-123"}');
  });

  it.each([
    ["absent", undefined],
    ["null", null],
    ["empty", ""],
  ])("an %s item reads as null without asking the credential store", async (_name, value) => {
    const { double, storage } = await freshStorage();
    if (value !== undefined) double.storeFiles.set("session.dat", { item: value });
    expect(await storage.getItem("item")).toBeNull();
    expect(double.callsOf("keychain_get")).toHaveLength(0);
  });

  it("an item that does not open reads as null", async () => {
    const { double, storage } = await freshStorage();
    double.storeFiles.set("session.dat", { item: "AAAAAAAAAAAAAAAA.AAAAAAAAAAAAAAAAAAAAAA==" });
    expect(await storage.getItem("item")).toBeNull();
  });

  it("a refused key leaves session.dat unchanged and fails setItem", async () => {
    const { double, storage } = await freshStorage();
    double.storeFiles.set("session.dat", { other: "kept" });
    double.handle("keychain_set", () => {
      throw "no credential store";
    });
    await expect(storage.setItem("item", "v")).rejects.toBe("no credential store");
    expect(double.storeFiles.get("session.dat")).toEqual({ other: "kept" });
    expect(double.callsOf("plugin:store|set")).toHaveLength(0);
  });

  it("removing an absent item saves the file and succeeds", async () => {
    const { double, storage } = await freshStorage();
    await storage.removeItem("nothing");
    expect(double.callsOf("plugin:store|save")).toHaveLength(1);
  });

  it("after a restart an item is read from the store once however many reads follow, the key looked up for each opening", async () => {
    const double = installBridgeDouble();
    await (await reloadSessionStorage(double)).storage.setItem("token", "session");
    const { storage } = await reloadSessionStorage(double);
    const calls = double.calls.length;
    expect(await Promise.all([storage.getItem("token"), storage.getItem("token"), storage.getItem("other")])).toEqual(["session", "session", null]);
    expect(await storage.getItem("token")).toBe("session");
    expect(await storage.getItem("other")).toBeNull();
    const made = double.calls.slice(calls).map((call) => `${call.command} ${String(call.args.key ?? call.args.path)}`);
    expect(made).toEqual([
      "plugin:store|load session.dat",
      "plugin:store|get token",
      "plugin:store|get other",
      "keychain_get session-encryption-key",
      "keychain_get session-encryption-key",
    ]);
  });

  it("after a write or removal the item reads as it was left, without reading the file again", async () => {
    const { double, storage } = await freshStorage();
    await storage.setItem("token", "new");
    expect(await storage.getItem("token")).toBe("new");
    await storage.removeItem("token");
    expect(await storage.getItem("token")).toBeNull();
    expect(double.callsOf("plugin:store|get")).toHaveLength(0);
    expect(double.callsOf("keychain_get")).toHaveLength(2);
  });

  it.each([
    ["written", (storage: AsyncTextStorage) => storage.setItem("token", "new"), "new"],
    ["removed", (storage: AsyncTextStorage) => storage.removeItem("token"), null],
  ])("a read after the item was %s does not take the answer of a read still running from before", async (_name, change, expected) => {
    const { double, storage } = await freshStorage();
    await storage.setItem("token", "old");
    const read = double.handlerOf("plugin:store|get")!;
    const held = deferred<void>();
    double.handle("plugin:store|get", async (args) => {
      const value = read(args);
      await held.promise;
      return value;
    });
    const before = storage.getItem("token");
    double.handle("plugin:store|get", read);
    await change(storage);
    expect(await storage.getItem("token")).toBe(expected);
    held.resolve();
    expect(await before).toBe("old");
  });

  it("opens session.dat once for every caller, also concurrent ones", async () => {
    const { double, storage } = await freshStorage();
    await Promise.all([storage.getItem("a"), storage.getItem("b"), storage.setItem("c", "v")]);
    expect(double.callsOf("plugin:store|load")).toHaveLength(1);
  });

  it("after a failed open every call of the page's life fails, until a reload", async () => {
    const double = installBridgeDouble();
    double.failingStores.add("session.dat");
    const { storage } = await reloadSessionStorage(double);
    await expect(storage.getItem("a")).rejects.toBeDefined();
    double.failingStores.delete("session.dat");
    await expect(storage.setItem("a", "v")).rejects.toBeDefined();
    await expect(storage.removeItem("a")).rejects.toBeDefined();
    expect(double.callsOf("plugin:store|load")).toHaveLength(1);
    const reloaded = await reloadSessionStorage(double);
    await expect(reloaded.storage.getItem("a")).resolves.toBeNull();
  });

  it("a failed delete or save fails removeItem", async () => {
    const { double, storage } = await freshStorage();
    double.handle("plugin:store|save", () => {
      throw "disk full";
    });
    await expect(storage.removeItem("a")).rejects.toBe("disk full");
  });
});
