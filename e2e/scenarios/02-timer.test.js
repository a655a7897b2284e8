import assert from "node:assert/strict";
import { eventually } from "../lib/wait.js";
import { scenario } from "../lib/scenario.js";

const PROJECT = "Residência Vale Verde";
const PICKER_LABEL = `Família Albuquerque — ${PROJECT}`;

const open = (entries) => entries.filter((entry) => entry.ended_at === null);

scenario("the timer from the project picker", async (world) => {
  await world.signIn();
  const { panel, desktop, backend } = world;

  await desktop.showPanel();
  await panel.pickProject(PICKER_LABEL);
  await panel.button("Retomar");
  assert.deepEqual(await backend.entries(), [], "picking a project books nothing");
  await panel.press("Retomar");
  const [entry] = await eventually("one open entry on the back end", async () => {
    const entries = await backend.entries();
    return entries.length === 1 && open(entries).length === 1 && entries;
  });
  assert.equal(entry.project.name, PROJECT);
  assert.equal(entry.is_manual, false);
  await panel.button("Pausar");
  await desktop.expectTray("timer-active");
  world.passed('"Retomar" opens one entry on the back end; the tray image changes');

  await desktop.showPanel();
  await panel.press("Pausar");
  await eventually("the entry ends on the back end", async () => open(await backend.entries()).length === 0);
  await panel.button("Retomar");
  world.passed('"Pausar" ends the entry');

  await panel.press("Finalizar");
  await panel.button("Selecionar projeto…");
  assert.equal((await backend.entries()).length, 1);
  world.passed('"Finalizar" clears the selection');

  await panel.pickProject(PICKER_LABEL);
  await panel.doublePress("Retomar");
  await panel.button("Pausar");
  await eventually("a second entry opens", async () => (await backend.entries()).length >= 2);
  await new Promise((resolve) => setTimeout(resolve, 2000));
  const entries = await backend.entries();
  assert.equal(entries.length, 2, `a double press of "Retomar" opens one entry: ${JSON.stringify(entries)}`);
  assert.equal(open(entries).length, 1);
  world.passed('a double press of "Retomar" opens one entry');
});
