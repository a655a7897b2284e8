import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { DEMO_EMAIL, DEMO_PASSWORD } from "../lib/backend.js";
import { programBinary } from "../lib/paths.js";
import { connectNetwork } from "../lib/network.js";
import { run } from "../lib/processes.js";
import { eventually } from "../lib/wait.js";
import { scenario } from "../lib/scenario.js";

scenario("first start without a stored session", async (world) => {
  await world.startProgram();
  const { panel, desktop } = world;

  await desktop.expectTray("offline");
  await desktop.showPanel();
  await panel.expectText("Entre com a sua conta da Vemra");
  world.passed("without a network the tray turns offline; the sign-in screen shows");

  // The page's own view of the connection, so that a tray left "offline" says
  // whether the web view never reported the network or the page missed it.
  await panel.driver.executeScript(`
    window.e2eConnectionEvents = [];
    for (const type of ["online", "offline"])
      addEventListener(type, () => window.e2eConnectionEvents.push(type + " at " + Math.round(performance.now()) + " ms"));`);
  const connectedAt = await panel.driver.executeScript("return Math.round(performance.now());");
  await connectNetwork();
  await desktop.expectTray("normal").catch(async (error) => {
    const page = await panel.driver.executeScript(
      "return { onLine: navigator.onLine, events: window.e2eConnectionEvents, now: Math.round(performance.now()) };",
    );
    const routes = await run("ip", ["route"]).catch((e) => String(e));
    throw new Error(
      `${error.message}; network connected at ${connectedAt} ms; the page: ${JSON.stringify(page)}; routes: ${routes.trim()}`,
    );
  });
  world.passed('once the web view reports a network the tray turns "normal"');

  await panel.signIn(DEMO_EMAIL, "not-the-password");
  await panel.expectText("E-mail ou senha inválidos.");
  world.passed("a wrong password shows its text");

  await panel.signIn(DEMO_EMAIL, DEMO_PASSWORD);
  await panel.expectMainPanel();
  await panel.expectText("Últimas notificações");
  world.passed("the demo user signs in; the main panel shows the e-mail");

  const entry = join(world.config, "autostart/vemra-tandem.desktop");
  const text = await eventually("the start-at-login entry is on disk", () => readFileSync(entry, "utf8"));
  assert.match(text, new RegExp(`^Exec="?${programBinary.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}"?`, "m"));
  world.passed("the start-at-login entry starts this program");
});
