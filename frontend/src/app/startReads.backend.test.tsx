import { cleanup, screen } from "@testing-library/react";
import { afterEach, expect, it } from "vitest";
import { closePages, createAccount, eventually } from "../testing/localBackend";
import { startWithStoredSession } from "./testing/storedSession";

afterEach(async () => {
  cleanup();
  await closePages();
});

it("a start with a stored session reads each stored item once, and later requests read no store again", async () => {
  const account = await createAccount();
  const page = await startWithStoredSession(account);
  await eventually(() => screen.queryByRole("button", { name: "Selecionar projeto…" }));
  await eventually(() => page.double.callsOf("plugin:store|get").some((call) => call.args.key === "pending_timer_session"));

  const client = page.backend.backendClient;
  const profiles = () => client.from("profiles").select("id").eq("id", account.userId);
  const answers = await Promise.all([profiles(), profiles(), profiles()]);
  answers.push(await profiles(), await profiles());
  for (const answer of answers) expect(answer.data).toEqual([{ id: account.userId }]);
  // what the two-minute check asks
  expect((await client.auth.getUser()).data.user?.id).toBe(account.userId);

  const reads = {
    keychain_set: page.double.callsOf("keychain_set").length,
    "store|load": page.double.callsOf("plugin:store|load").map((call) => String(call.args.path)),
    "store|get": page.double.callsOf("plugin:store|get").map((call) => String(call.args.key)),
  };
  expect(reads.keychain_set).toBe(0);
  expect(reads["store|load"].sort()).toEqual(["demo-hint.dat", "queue.dat", "session.dat"]);
  expect(new Set(reads["store|get"]).size, `items read again: ${reads["store|get"].join(", ")}`).toBe(reads["store|get"].length);
});
