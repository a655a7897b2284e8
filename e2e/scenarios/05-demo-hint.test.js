import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { eventually, sleep } from "../lib/wait.js";
import { scenario } from "../lib/scenario.js";

const CARD = 'Detectamos o projeto "Chalé Aurora".';
const NOTICE = "Detectamos o projeto Chalé Aurora";

scenario("the demo hint of the seeded demo office", async (world) => {
  await world.signIn();
  const { panel, notices } = world;
  const signedIn = Date.now();
  await eventually("the demo card shows", () => panel.shows(CARD), 20);
  const after = (Date.now() - signedIn) / 1000;
  assert.ok(after >= 4, `the demo card waits about 5 s after sign-in (it came after ${after} s)`);
  await notices.expect(NOTICE, "Assim a Vemra sugere automaticamente o início do cronômetro.");
  world.passed(`the demo card and its notice come ${after.toFixed(1)} s after sign-in`);

  await panel.press("Entendi");
  await panel.expectNoText(CARD);
  await eventually("the dismissal is stored", () => existsSync(join(world.storeFolder, "demo-hint.dat")));
  world.passed('"Entendi" hides the card');

  // the tray's quit item, then a new start with the stored session
  await world.desktop.chooseTrayItem(3);
  await world.program.exited();
  world.program = null;
  await world.startProgram();
  await world.desktop.showPanel();
  await world.panel.expectMainPanel();
  await sleep(9000);
  assert.equal(await world.panel.shows(CARD), false, "no demo card after a restart");
  assert.equal(notices.count(NOTICE), 1, "no second demo notice after a restart");
  world.passed("after a restart of the program: no card");
});
