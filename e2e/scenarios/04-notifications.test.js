import assert from "node:assert/strict";
import { DEMO_ORG_ID, DEMO_USER_ID } from "../lib/backend.js";
import { eventually } from "../lib/wait.js";
import { scenario } from "../lib/scenario.js";

const SEEDED = ["Lembrete de horas", "Reunião de equipe na sexta", "Anteprojeto em andamento", "Bem-vinda ao Vemra Tandem"];

scenario("live notifications from the back end", async (world) => {
  await world.signIn();
  const { panel, desktop, backend, notices } = world;
  await panel.press("Entendi"); // the demo office's card
  await eventually("the seeded notifications are listed", async () => JSON.stringify(await panel.notificationTitles()) === JSON.stringify(SEEDED));
  await desktop.expectTray("offline");

  const insert = (title, body) =>
    backend.insert("notifications", { org_id: DEMO_ORG_ID, user_id: DEMO_USER_ID, type: "aviso", title, body });

  const [row] = await insert("Etapa Layout aprovada", "O cliente aprovou o layout de Reforma Loja Centro.");
  assert.equal(row.user_id, DEMO_USER_ID);
  const expected = ["Etapa Layout aprovada", ...SEEDED];
  await eventually("the new notification tops the list", async () => JSON.stringify(await panel.notificationTitles()) === JSON.stringify(expected));
  await desktop.expectTray("notifications");
  await notices.expect("Etapa Layout aprovada", "O cliente aprovou o layout de Reforma Loja Centro.");
  world.passed('a notification inserted for the user tops "Últimas notificações", the tray turns "notifications", a notice is raised');

  await insert("Reunião com o cliente amanhã", null);
  const sixth = ["Reunião com o cliente amanhã", "Etapa Layout aprovada", ...SEEDED.slice(0, 3)];
  await eventually("the sixth notification drops the oldest", async () => JSON.stringify(await panel.notificationTitles()) === JSON.stringify(sixth));
  await notices.expect("Reunião com o cliente amanhã", "");
  assert.equal(notices.count("Etapa Layout aprovada"), 1, "each notification raises one notice");
  world.passed("a sixth notification drops the oldest from the list");
});
