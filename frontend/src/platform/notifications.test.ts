import { beforeEach, describe, expect, it } from "vitest";
import { BRIDGE_GLOBAL } from "./bridgeNames";
import { notifyIfPermitted } from "./notifications";
import { installBridgeDouble, type BridgeDouble } from "./testing/bridgeDouble";

const CHECK = "plugin:notification|is_permission_granted";
const REQUEST = "plugin:notification|request_permission";
const SHOW = "plugin:notification|notify";

let bridge: BridgeDouble;
const commands = () => bridge.calls.map((call) => call.command);

beforeEach(() => {
  bridge = installBridgeDouble();
});

describe("notifyIfPermitted", () => {
  it("asks once after the page starts, then shows every notice with exactly its title and body", async () => {
    await notifyIfPermitted("Apontamento salvo", "Você trabalhou 00:10:00 no projeto \"Casa Nova\".");
    await notifyIfPermitted("Segundo", "");
    expect(commands()).toEqual([CHECK, REQUEST, SHOW, CHECK, SHOW]);
    expect(bridge.callsOf(SHOW).map((call) => call.args)).toEqual([
      { options: { title: "Apontamento salvo", body: "Você trabalhou 00:10:00 no projeto \"Casa Nova\"." } },
      { options: { title: "Segundo", body: "" } },
    ]);
  });

  it.each(["denied", "default", "prompt", "prompt-with-rationale", "Granted", null])(
    "drops the notice when the request answers %s, and asks again next time",
    async (answer) => {
      bridge.handle(REQUEST, () => answer);
      await notifyIfPermitted("Título", "Corpo");
      await notifyIfPermitted("Título", "Corpo");
      expect(commands()).toEqual([CHECK, REQUEST, CHECK, REQUEST]);
    },
  );

  it.each([CHECK, REQUEST, SHOW])("no failure of %s reaches the caller", async (failing) => {
    bridge.handle(failing, () => {
      throw "the notification service is not available";
    });
    await expect(notifyIfPermitted("Título", "Corpo")).resolves.toBeUndefined();
  });

  it("without the shell's bridge it ends quietly", async () => {
    delete window[BRIDGE_GLOBAL];
    await expect(notifyIfPermitted("Título", "Corpo")).resolves.toBeUndefined();
  });
});
