import { describe, expect, it, vi } from "vitest";
import { deferred } from "../platform/testing/deferred";
import { shareWhilePending } from "./shareWhilePending";

describe("shareWhilePending", () => {
  it.each([
    ["an answer", (gate: ReturnType<typeof deferred<string>>) => gate.resolve("list")],
    ["a failure", (gate: ReturnType<typeof deferred<string>>) => gate.reject(new Error("refused"))],
  ])("callers while a call runs share its %s; the next caller after it starts anew", async (_name, settle) => {
    const gate = deferred<string>();
    const operation = vi.fn().mockReturnValueOnce(gate.promise).mockResolvedValue("later");
    const shared = shareWhilePending<string>(operation);
    const [first, second] = [shared(), shared()];
    expect(operation).toHaveBeenCalledTimes(1);
    settle(gate);
    const [a, b] = await Promise.allSettled([first, second]);
    expect(b).toEqual(a);
    expect(await shared()).toBe("later");
    expect(operation).toHaveBeenCalledTimes(2);
  });

  it("an operation that throws at once fails its callers and lets the next call run", async () => {
    const operation = vi
      .fn<() => Promise<string>>()
      .mockImplementationOnce(() => {
        throw new Error("refused");
      })
      .mockResolvedValue("list");
    const shared = shareWhilePending(operation);
    await expect(shared()).rejects.toThrow("refused");
    expect(await shared()).toBe("list");
  });
});
