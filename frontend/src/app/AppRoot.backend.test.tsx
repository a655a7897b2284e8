import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import { afterEach, expect, it } from "vitest";
import { closePages, createAccount, entriesOf, eventually } from "../testing/localBackend";
import { startWithStoredSession } from "./testing/storedSession";

afterEach(async () => {
  cleanup();
  await closePages();
});

it("a stored session opens the panel; its timer card books an entry from the picker; sign-out shows the sign-in screen", async () => {
  const account = await createAccount();
  const page = await startWithStoredSession(account);

  const picker = (await eventually(() => screen.queryByRole("button", { name: "Selecionar projeto…" })))!;
  expect(screen.queryByPlaceholderText("Senha")).toBeNull();
  const renewals = page.double.calls.filter((call) => call.command.startsWith("plugin:autostart|")).map((call) => call.command);
  expect(renewals.length).toBeGreaterThan(0);
  expect(renewals).toEqual(renewals.map((_, index) => (index % 2 ? "plugin:autostart|enable" : "plugin:autostart|disable")));

  fireEvent.click(picker);
  const [first, second] = account.projects;
  const choice = (await eventually(() => screen.queryByRole("button", { name: first!.name })))!;
  expect(screen.getByRole("button", { name: second!.name })).toBeTruthy();
  fireEvent.click(choice);
  // "Retomar" starts nothing before the profile has loaded; the timer reads its queue once it has.
  await eventually(() => page.double.callsOf("plugin:store|get").some((call) => call.args.key === "pending_timer_session"));
  fireEvent.click(screen.getByRole("button", { name: "Retomar" }));
  await eventually(() => screen.queryByRole("button", { name: "Pausar" }));
  const open = await eventually(async () => (await entriesOf(account.userId)).filter((row) => row.ended_at === null));
  expect(open.map((row) => row.project_id)).toEqual([first!.id]);

  await act(async () => void (await page.backend.backendClient.auth.signOut()));
  await eventually(() => screen.queryByPlaceholderText("Senha"));
  expect(screen.queryByText("Cronômetro")).toBeNull();
  expect((await entriesOf(account.userId)).filter((row) => row.ended_at === null)).toHaveLength(1);
});
