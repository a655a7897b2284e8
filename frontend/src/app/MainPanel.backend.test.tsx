import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { adminClient, closePages, createAccount, eventually, loadPage, network, otherDevice, restartedDouble } from "../testing/localBackend";
import { startWithStoredSession } from "./testing/storedSession";

afterEach(async () => {
  cleanup();
  network().restore();
  vi.restoreAllMocks();
  await closePages();
});

const hoursAgo = (hours: number) => new Date(Date.now() - hours * 3_600_000 - 60_000).toISOString();

it("shows the user's e-mail and notifications with their ages; Sair ends every session of the user and shows the sign-in screen", async () => {
  const account = await createAccount();
  const stranger = await createAccount({ orgId: account.orgId });
  const { error } = await adminClient()
    .from("notifications")
    .insert([
      { org_id: account.orgId, user_id: account.userId, type: "stage", title: "Anteprojeto em andamento", created_at: hoursAgo(26) },
      { org_id: account.orgId, user_id: account.userId, type: "timesheet", title: "Lembrete de horas", created_at: hoursAgo(2) },
      { org_id: account.orgId, user_id: stranger.userId, type: "timesheet", title: "Aviso de outra pessoa", created_at: hoursAgo(1) },
    ]);
  expect(error).toBeNull();
  const laptop = await otherDevice(account);
  expect((await laptop.auth.getUser()).error).toBeNull();

  const page = await startWithStoredSession(account);

  await screen.findByText(account.email);
  const card = (await screen.findByText("Lembrete de horas")).closest("section")!;
  expect([...card.querySelectorAll("li")].map((row) => [...row.children].map((part) => part.textContent))).toEqual([
    ["Lembrete de horas", "2h"],
    ["Anteprojeto em andamento", "1d"],
  ]);
  expect(await screen.findByRole("button", { name: "Selecionar projeto…" })).toBeTruthy();

  fireEvent.click(screen.getByRole("button", { name: "Sair" }));
  await screen.findByPlaceholderText("Senha");
  expect(screen.queryByText(account.email)).toBeNull();
  expect(page.double.storeFiles.get("session.dat")).toEqual({});
  // the default scope ends the user's other sessions too
  await eventually(async () => (await laptop.auth.getUser()).error !== null);
  await act(async () => {});
  expect(page.backend.backendClient.getChannels()).toEqual([]);
});

it.each([
  ["refuses connections", false],
  ["takes connections and never answers", false],
  ["never answers the refresh of a token that has run out", true],
])("Sair while the back end %s signs this computer out all the same", async (name, expired) => {
  const account = await createAccount();
  const page = await startWithStoredSession(account);
  await screen.findByText(account.email);
  if (name === "refuses connections") network().cut();
  else network().stall();
  if (expired) {
    const { secureSessionStorage, SESSION_ITEM_KEY } = page.backend;
    const stored = JSON.parse((await secureSessionStorage.getItem(SESSION_ITEM_KEY))!);
    stored.expires_at = Math.floor(Date.now() / 1000) - 60;
    await secureSessionStorage.setItem(SESSION_ITEM_KEY, JSON.stringify(stored));
  }

  fireEvent.click(screen.getByRole("button", { name: "Sair" }));
  await screen.findByPlaceholderText("Senha", {}, { timeout: 10_000 });
  expect(page.double.storeFiles.get("session.dat")).toEqual({});
  network().restore();
  const reloaded = await loadPage(restartedDouble(page.double));
  expect((await reloaded.backend.backendClient.auth.getSession()).data.session).toBeNull();
});

it("reads the running entry at start without waiting for the profile's answer", async () => {
  const account = await createAccount();
  const [project] = account.projects;
  const { error } = await adminClient()
    .from("time_entries")
    .insert({ org_id: account.orgId, project_id: project!.id, profile_id: account.userId, started_at: new Date().toISOString() });
  expect(error).toBeNull();
  const log: string[] = [];
  const realFetch = globalThis.fetch;
  const table = (input: Parameters<typeof fetch>[0]) => /\/rest\/v1\/(\w+)/.exec(String(input instanceof Request ? input.url : input))?.[1];
  vi.spyOn(globalThis, "fetch").mockImplementation(async (input, init) => {
    const name = table(input);
    if (name) log.push(`sent ${name}`);
    const answer = await realFetch(input, init);
    if (name) log.push(`answered ${name}`);
    return answer;
  });

  await startWithStoredSession(account);
  await screen.findByText(project!.name);
  const at = (line: string) => log.indexOf(line);
  expect(at("sent time_entries"), log.join("\n")).toBeGreaterThanOrEqual(0);
  expect(at("sent time_entries"), log.join("\n")).toBeLessThan(at("answered profiles"));
});
