import { afterEach, describe, expect, it } from "vitest";
import { closePages, createAccount, loadPage, restartedDouble, signIn } from "../testing/localBackend";

afterEach(closePages);

describe("the stored session against the local back end", () => {
  it("is read and opened once at start, however many requests the client sends", async () => {
    const account = await createAccount();
    const first = await loadPage();
    await signIn(first, account);
    const double = restartedDouble(first.double);
    const page = await loadPage(double);
    const { data } = await page.backend.backendClient.auth.getSession();
    expect(data.session?.user.id).toBe(account.userId);
    const profiles = () => page.backend.backendClient.from("profiles").select("id").eq("id", account.userId);
    const answers = await Promise.all([profiles(), profiles(), profiles()]);
    answers.push(await profiles(), await profiles());
    for (const answer of answers) expect(answer.data).toEqual([{ id: account.userId }]);
    expect(double.callsOf("keychain_get")).toHaveLength(1);
    expect(double.callsOf("keychain_set")).toHaveLength(0);
    const itemsRead = double.callsOf("plugin:store|get").map((call) => String(call.args.key));
    expect(itemsRead.filter((key) => key.endsWith("-auth-token"))).toHaveLength(1);
    expect(new Set(itemsRead).size, `items read again: ${itemsRead.join(", ")}`).toBe(itemsRead.length);
  });
});
