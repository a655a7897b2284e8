import { describe, expect, it } from "vitest";
import { base64ToBytes, bytesToBase64 } from "./base64";

const bytes = (...values: number[]) => new Uint8Array(values);

describe("bytesToBase64", () => {
  it.each([
    ["no bytes", bytes(), ""],
    ["one byte pads twice", bytes(0x66), "Zg=="],
    ["two bytes pad once", bytes(0x66, 0x6f), "Zm8="],
    ["three bytes need no padding", bytes(0x66, 0x6f, 0x6f), "Zm9v"],
    ["high bytes use + and /", bytes(0xfb, 0xff, 0xbf), "+/+/"],
  ])("%s", (_name, input, expected) => {
    expect(bytesToBase64(input)).toBe(expected);
  });

  it("round-trips every byte value", () => {
    const all = new Uint8Array(256).map((_, i) => i);
    expect(base64ToBytes(bytesToBase64(all))).toEqual(all);
  });
});

describe("base64ToBytes (forgiving decode)", () => {
  it.each([
    ["padded", "Zm8=", bytes(0x66, 0x6f)],
    ["padding left out", "Zm8", bytes(0x66, 0x6f)],
    ["double padding left out", "Zg", bytes(0x66)],
    ["ASCII whitespace skipped", " Zm\t9v\r\nZg\f==", bytes(0x66, 0x6f, 0x6f, 0x66)],
    ["the empty text", "", bytes()],
    ["trailing bits are dropped", "Zh==", bytes(0x66)],
  ])("accepts %s", (_name, input, expected) => {
    expect(base64ToBytes(input)).toEqual(expected);
  });

  it.each([
    ["a character outside the alphabet", "Zm9v!"],
    ["URL-safe letters", "-_-_"],
    ["a length of 4n+1", "Zm9vZ"],
    ["padding in the middle", "Zg==Zg=="],
    ["three padding characters", "Z==="],
    ["padding without a full quantum", "Zm8=="],
    ["a non-ASCII letter", "Zmé="],
    ["a no-break space", "Zm\u00a09v"],
  ])("rejects %s", (_name, input) => {
    expect(() => base64ToBytes(input)).toThrow();
  });
});
