import { beforeEach, describe, expect, it } from "vitest";
import { installBridgeDouble, type BridgeDouble } from "../platform/testing/bridgeDouble";
import { base64ToBytes, bytesToBase64 } from "./base64";
import { decryptText, encryptText } from "./sealing";
import { getSessionKey, SESSION_KEY_NAME } from "./sessionKey";

let double: BridgeDouble;
beforeEach(() => {
  double = installBridgeDouble();
});

const keychainCalls = () => double.calls.filter((call) => call.command.startsWith("keychain_")).length;

describe("sealing and opening", () => {
  it.each([
    ["plain text", '{"access_token":"abc"}'],
    ["accented letters", "Sessão de João — ação"],
    ["the empty text", ""],
  ])("%s opens to itself", async (_name, value) => {
    const sealed = await encryptText(value);
    expect(await decryptText(sealed)).toBe(value);
  });

  it("draws a new IV each time, so one value sealed twice differs", async () => {
    const first = await encryptText("same");
    const second = await encryptText("same");
    expect(first).not.toBe(second);
    expect(await decryptText(second)).toBe("same");
  });

  it("has a 16-character IV field and a data field of the text plus the tag", async () => {
    const [iv, data] = (await encryptText("")).split(".");
    expect(iv).toHaveLength(16);
    expect(data).toHaveLength(24);
    const [, longer] = (await encryptText("é".repeat(10))).split(".");
    expect(longer).toHaveLength(4 * Math.ceil((20 + 16) / 3));
  });

  it("opens a text with more than two pieces from its first two", async () => {
    expect(await decryptText(`${await encryptText("v")}.extra.more`)).toBe("v");
  });

  it.each([["no separator", "abcdef"], ["empty IV field", ".Zm9v"], ["empty data field", "Zm9v."], ["a lone dot", "."]])(
    "%s opens as null without asking the credential store",
    async (_name, text) => {
      expect(await decryptText(text)).toBeNull();
      expect(keychainCalls()).toBe(0);
    },
  );

  const flip = (field: string) => {
    const bytes = base64ToBytes(field);
    bytes[0] = bytes[0]! ^ 1;
    return bytesToBase64(bytes);
  };
  it.each<[string, (iv: string, data: string, other: string[]) => string]>([
    ["a changed IV", (iv, data) => `${flip(iv)}.${data}`],
    ["changed data", (iv, data) => `${iv}.${flip(data)}`],
    ["swapped fields", (iv, data) => `${data}.${iv}`],
    ["the data of another sealing", (iv, _data, other) => `${iv}.${other[1]}`],
    ["a field that is not Base64", (iv) => `${iv}.***`],
  ])("%s opens as null", async (_name, tamper) => {
    const [iv, data] = (await encryptText("secret")).split(".") as [string, string];
    const other = (await encryptText("secret")).split(".");
    expect(await decryptText(tamper(iv, data, other))).toBeNull();
  });

  it("a text sealed under another key opens as null", async () => {
    const sealed = await encryptText("secret");
    // the next page load finds another key in the credential store
    installBridgeDouble().keychain.set(SESSION_KEY_NAME, bytesToBase64(new Uint8Array(32).fill(1)));
    expect(await decryptText(sealed)).toBeNull();
  });
});

describe("the session key", () => {
  it("is made and stored as 44 Base64 characters when none is stored, then reused", async () => {
    const sealed = await encryptText("v");
    const stored = double.keychain.get(SESSION_KEY_NAME)!;
    expect(stored).toMatch(/^[A-Za-z0-9+/]{43}=$/);
    expect(base64ToBytes(stored)).toHaveLength(32);
    expect(await decryptText(sealed)).toBe("v");
    expect(double.keychain.get(SESSION_KEY_NAME)).toBe(stored);
  });

  it("opening while no key is stored makes and stores one and gives null", async () => {
    expect(await decryptText("AAAAAAAAAAAAAAAA.AAAAAAAAAAAAAAAAAAAAAA==")).toBeNull();
    expect(double.callsOf("keychain_set")).toHaveLength(1);
  });

  it("an empty stored text counts as none", async () => {
    double.keychain.set(SESSION_KEY_NAME, "");
    await getSessionKey();
    expect(double.keychain.get(SESSION_KEY_NAME)).toHaveLength(44);
  });

  it.each([
    ["text that is not Base64", "not base64!"],
    ["not an AES key length", bytesToBase64(new Uint8Array(20))],
  ])("a stored key with %s is replaced by a new one, as an absent key is", async (_name, stored) => {
    double.keychain.set(SESSION_KEY_NAME, stored);
    const sealed = await encryptText("sessão");
    const replaced = double.keychain.get(SESSION_KEY_NAME)!;
    expect(base64ToBytes(replaced)).toHaveLength(32);
    expect(await decryptText(sealed)).toBe("sessão");
    expect(double.keychain.get(SESSION_KEY_NAME)).toBe(replaced);
  });

  it.each([16, 24])("accepts %i-byte keys", async (length) => {
    double.keychain.set(SESSION_KEY_NAME, bytesToBase64(new Uint8Array(length).fill(7)));
    expect(await decryptText(await encryptText("v"))).toBe("v");
    expect(double.callsOf("keychain_set")).toHaveLength(0);
  });

  it("is not extractable", async () => {
    const key = await getSessionKey();
    expect(key.extractable).toBe(false);
    expect(key.usages.sort()).toEqual(["decrypt", "encrypt"]);
  });

  it("overlapping sealings while no key is stored share one new key", async () => {
    const sealed = await Promise.all([encryptText("a"), encryptText("b"), encryptText("c")]);
    expect(double.callsOf("keychain_set")).toHaveLength(1);
    expect(await Promise.all(sealed.map(decryptText))).toEqual(["a", "b", "c"]);
  });

  it("is fetched anew for every sealing and every opening and kept nowhere", async () => {
    double.keychain.set(SESSION_KEY_NAME, bytesToBase64(new Uint8Array(32).fill(3)));
    const sealed = await Promise.all([encryptText("a"), encryptText("b")]);
    expect(await Promise.all(sealed.map(decryptText))).toEqual(["a", "b"]);
    expect(await decryptText(await encryptText("c"))).toBe("c");
    expect(double.callsOf("keychain_get")).toHaveLength(6);
  });

  it("a refused store of a new key fails sealing and keeps nothing: the next sealing tries again", async () => {
    const store = double.handlerOf("keychain_set")!;
    double.handle("keychain_set", () => {
      throw "credential store locked";
    });
    await expect(encryptText("v")).rejects.toBe("credential store locked");
    double.handle("keychain_set", store);
    expect(await decryptText(await encryptText("v"))).toBe("v");
    expect(double.callsOf("keychain_get")).toHaveLength(3);
    expect(double.keychain.get(SESSION_KEY_NAME)).toHaveLength(44);
  });
});
