import assert from "node:assert/strict";
import { eventually } from "../lib/wait.js";
import { scenario } from "../lib/scenario.js";
import { DEMO_EMAIL, DEMO_PASSWORD } from "../lib/backend.js";

const PROJECT = "Casa Lago Azul";

scenario("sign-out from the footer while the timer runs", async (world) => {
  await world.signIn();
  const { panel, backend } = world;
  await panel.press("Entendi"); // the demo office's card
  await panel.pickProject(`Família Albuquerque — ${PROJECT}`);
  await panel.press("Retomar");
  const [entry] = await eventually("an entry opens", async () => {
    const entries = await backend.entries();
    return entries.length === 1 && entries;
  });

  await panel.press("Sair");
  await panel.expectText("Entre com a sua conta da Vemra");
  const [after] = await backend.entries();
  assert.equal(after.id, entry.id);
  assert.equal(after.ended_at, null, "the entry stays open on the back end");
  world.passed('"Sair" brings the sign-in screen back; the entry stays open on the back end');

  await panel.signIn(DEMO_EMAIL, DEMO_PASSWORD);
  await panel.expectMainPanel();
  await panel.expectText(PROJECT);
  await panel.button("Pausar");
  const entries = await backend.entries();
  assert.equal(entries.length, 1);
  assert.equal(entries[0].ended_at, null);
  world.passed("the next sign-in finds the entry running");
});
