import assert from "node:assert/strict";
import { xdotool } from "../lib/desktop.js";
import { startProcess } from "../lib/processes.js";
import { eventually, sleep } from "../lib/wait.js";
import { scenario } from "../lib/scenario.js";

scenario("moving the panel by its header", async (world) => {
  await world.signIn();
  const { desktop } = world;
  await world.panel.press("Entendi"); // the demo office's card
  await xdotool("windowmove", desktop.panel, 400, 200);
  await eventually("the panel stands where it was put", async () => (await desktop.geometry(desktop.panel)).x === 400);
  const before = await desktop.geometry(desktop.panel);

  // a press on the header's own padding, a move in steps, a release: a real drag under the window manager
  await xdotool("mousemove", before.x + 200, before.y + 5);
  await xdotool("mousedown", 1);
  for (let step = 1; step <= 10; step += 1) {
    await xdotool("mousemove", before.x + 200 + step * 12, before.y + 5 + step * 8);
    await sleep(30);
  }
  // The button stays down until the panel has followed, as a user's does: on a loaded machine the
  // web view hands the page its first press up to a second late, after a quick drag had ended.
  await eventually("the panel follows the pointer while the button is down", async () => {
    await xdotool("mousemove", before.x + 321, before.y + 85);
    await xdotool("mousemove", before.x + 320, before.y + 85);
    const now = await desktop.geometry(desktop.panel);
    return now.x - before.x === 120 && now.y - before.y === 80;
  }).catch(() => {});
  await xdotool("mouseup", 1);
  await sleep(1000);
  const after = await desktop.geometry(desktop.panel);
  assert.equal(after.viewable, true, "the panel stays shown through its own move drag");
  assert.deepEqual([after.x - before.x, after.y - before.y], [120, 80], "the panel follows the pointer");
  world.passed("a press-and-drag on the header moves the panel, which stays shown");

  // a real change of focus to another window still hides it
  const other = startProcess("xmessage", ["-title", "e2e-other", "another window"]);
  try {
    const id = await eventually("the other window maps", async () =>
      (await xdotool("search", "--onlyvisible", "--name", "^e2e-other$")).trim().split("\n")[0],
    );
    await xdotool("windowactivate", "--sync", id);
    await eventually("a focus change to another window hides the panel", async () => !(await desktop.panelShown()), 10);
  } finally {
    await other.stop();
  }
  world.passed("a focus change to another window still hides the panel");
});
