import assert from "node:assert/strict";
import { readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { connectNetwork } from "../lib/network.js";
import { eventually, sleep } from "../lib/wait.js";
import { scenario } from "../lib/scenario.js";

const PROJECT = "Reforma Loja Centro"; // no client: the picker shows the name alone
// the computer is online; only the back end cannot be reached
const PENDING = "Não conseguimos sincronizar ainda — tentando de novo sozinho.";

scenario("a session started offline survives a crash and is booked once", async (world) => {
  await connectNetwork();
  await world.signIn();
  const { backend } = world;
  await world.panel.press("Entendi"); // the demo office's card
  await world.panel.pickProject(PROJECT);
  const queue = join(world.storeFolder, "queue.dat");

  await backend.stop();
  const pressed = Date.now();
  await world.panel.press("Retomar");
  await world.panel.button("Pausar");
  await world.panel.expectText(PENDING);
  const queued = await eventually("the session is queued on disk", () => statSync(queue).size > 0 && readFileSync(queue));
  world.passed('with the back end stopped "Retomar" queues the session and the pending note shows');

  await world.killProgram();
  await world.startProgram();
  await world.desktop.showPanel();
  await world.panel.expectMainPanel();
  assert.deepEqual(readFileSync(queue), queued, "the queued session is still on disk after the crash");
  world.passed("after SIGKILL the program starts again signed in, the queued session kept");

  await backend.start();
  await world.panel.expectText(PROJECT, 60);
  await world.panel.button("Pausar");
  // The restored session is shown at once; its sync runs when the back end answers again.
  const entries = await eventually("the queued session is booked", async () => {
    const booked = await backend.entries();
    return booked.length > 0 && booked;
  }, 60);
  await world.panel.expectNoText(PENDING, 60);
  assert.equal(entries.length, 1, `exactly one entry is booked: ${JSON.stringify(entries)}`);
  assert.equal(entries[0].project.name, PROJECT);
  assert.equal(entries[0].ended_at, null, "the session still runs");
  const startedAt = Date.parse(entries[0].started_at);
  assert.ok(startedAt >= pressed - 1000 && startedAt <= pressed + 5000, `the entry starts when "Retomar" was pressed offline (${entries[0].started_at})`);
  await sleep(3000);
  assert.equal((await backend.entries()).length, 1, "nothing is booked twice");
  world.passed("when the back end comes back the session is restored, running, and exactly one entry is booked");
});
