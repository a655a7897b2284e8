import assert from "node:assert/strict";
import { postDocEvent, postWorkOn } from "../lib/revit.js";
import { eventually } from "../lib/wait.js";
import { scenario } from "../lib/scenario.js";

const PROJECT = "Residência Vale Verde";
const FIRST_ACTIVE_STAGE = "3e4f5a6b-7c8d-4e9f-8a1b-2c3d4e5f6a02"; // Anteprojeto
const DOCUMENT = `${PROJECT}.rvt`;

scenario("a document suggestion from the Revit add-in", async (world) => {
  await world.signIn();
  const { panel, desktop, backend, notices } = world;
  // the demo office's card comes first; out of the way, the panel hidden
  await panel.press("Entendi");
  await panel.expectNoText("Detectamos o projeto");
  await desktop.clickIcon(1);
  await eventually("a left click on the tray icon hides the panel", async () => !(await desktop.panelShown()));

  await postWorkOn(DOCUMENT, 12, 15);
  await new Promise((resolve) => setTimeout(resolve, 1000));
  assert.equal(await desktop.panelShown(), false, "twelve events 165 s apart suggest nothing");
  await postDocEvent("doc-changed", DOCUMENT, new Date(Date.now() + 15000));
  await eventually("the suggestion brings the panel forward", () => desktop.panelShown(), 10);
  await panel.expectText(`Parece que você começou a trabalhar no projeto "${PROJECT}".`);
  await desktop.expectTray("notifications");
  await notices.expect("Parece que você começou a trabalhar", `Iniciar apontamento de horas em "${PROJECT}"?`);
  world.passed('the thirteenth event 180 s after the first brings the panel forward with the "start" card and a notice');

  await panel.press("Iniciar");
  const [entry] = await eventually("an entry opens on the back end", async () => {
    const entries = await backend.entries();
    return entries.length === 1 && entries[0].ended_at === null && entries;
  });
  assert.equal(entry.project.name, PROJECT);
  assert.equal(entry.stage_id, FIRST_ACTIVE_STAGE, "the entry is on the project's first active stage");
  await panel.expectNoText("Parece que você começou a trabalhar");
  await desktop.expectTray("timer-active");
  world.passed('"Iniciar" opens an entry on the project\'s first active stage');

  await postDocEvent("doc-closed", DOCUMENT);
  const saved = await notices.expect("Apontamento salvo");
  assert.match(saved.body, new RegExp(`^Você trabalhou \\d{2}:\\d{2}:\\d{2} no projeto "${PROJECT}"\\.$`));
  const [ended] = await eventually("the entry ends on the back end", async () => {
    const entries = await backend.entries();
    return entries.length === 1 && entries[0].ended_at !== null && entries;
  });
  assert.equal(ended.id, entry.id);
  await panel.button("Selecionar projeto…");
  world.passed('"doc-closed" finalises the entry with the "Apontamento salvo" notice');
});
