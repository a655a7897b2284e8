import { expect, it } from "vitest";
import { formatElapsed } from "./formatElapsed";

it.each([
  [0, "00:00:00"],
  [999, "00:00:00"],
  [-5_000, "00:00:00"],
  [61_500, "00:01:01"],
  [3_599_000, "00:59:59"],
  [3_723_000, "01:02:03"],
  [359_999_000, "99:59:59"],
  [360_000_000, "100:00:00"],
  [Number.NaN, "00:00:00"],
])("formatElapsed(%d) is %s", (milliseconds, text) => {
  expect(formatElapsed(milliseconds)).toBe(text);
});
