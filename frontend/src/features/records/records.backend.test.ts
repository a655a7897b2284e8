import { renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import {
  adminClient,
  closePages,
  createAccount,
  entriesOf,
  eventually,
  loadPage,
  otherDevice,
  type Account,
} from "../../testing/localBackend";

afterEach(closePages);

async function signedInPage(account: Account) {
  const page = await loadPage();
  const { error } = await page.backend.backendClient.auth.signInWithPassword({
    email: account.email,
    password: account.password,
  });
  if (error) throw error;
  return page;
}

describe("profile and time entries against the local back end", () => {
  it("reads the signed-in user's profile; a user without one gets an error and no profile", async () => {
    const account = await createAccount();
    const { records } = await signedInPage(account);
    expect(await records.fetchProfile(account.userId)).toEqual({
      id: account.userId,
      org_id: account.orgId,
      full_name: expect.any(String),
    });
    const { result } = renderHook(() => records.useProfile(account.userId));
    await eventually(() => result.current);
    expect(result.current?.org_id).toBe(account.orgId);
    await expect(records.fetchProfile(crypto.randomUUID())).rejects.toMatchObject({ code: "PGRST116" });
  });

  it("starts, reads, stops and books entries with exactly the given columns", async () => {
    const account = await createAccount();
    const { records } = await signedInPage(account);
    const [project] = account.projects;
    const base = { orgId: account.orgId, projectId: project!.id, stageId: project!.stageId, profileId: account.userId };
    expect(await records.fetchRunningEntry(account.userId)).toBeNull();

    const started = await records.startEntry({ ...base, startedAt: "2026-03-02T09:00:00.123Z" });
    expect(Date.parse(started.started_at)).toBe(Date.parse("2026-03-02T09:00:00.123Z"));
    expect(started.project).toEqual({ id: project!.id, name: project!.name });
    expect(started.stage).toMatchObject({ id: project!.stageId });
    const running = await records.fetchRunningEntry(account.userId);
    expect(running?.id).toBe(started.id);

    await records.stopEntry(started.id, "2026-03-02T10:00:00.000Z");
    // a second stop, as after an answer that did not come back, keeps the first end
    await records.stopEntry(started.id, "2026-03-02T10:05:00.000Z");
    expect(await records.fetchRunningEntry(account.userId)).toBeNull();
    await records.insertCompletedEntry({ ...base, stageId: null, startedAt: "2026-03-02T11:00:00.000Z", endedAt: "2026-03-02T11:30:00.000Z" });
    await records.stopEntry(crypto.randomUUID(), "2026-03-02T12:00:00.000Z");

    const rows = await entriesOf(account.userId);
    expect(rows.map((row) => [Date.parse(row.started_at), Date.parse(row.ended_at!), row.is_manual, row.stage_id])).toEqual([
      [Date.parse("2026-03-02T09:00:00.123Z"), Date.parse("2026-03-02T10:00:00.000Z"), false, project!.stageId],
      [Date.parse("2026-03-02T11:00:00.000Z"), Date.parse("2026-03-02T11:30:00.000Z"), false, null],
    ]);
    expect(rows.every((row) => row.org_id === account.orgId && row.project_id === project!.id)).toBe(true);
  });

  it("passes the back end's refusal on", async () => {
    const account = await createAccount();
    const other = await createAccount();
    const { records } = await signedInPage(account);
    await expect(
      records.startEntry({
        orgId: account.orgId,
        projectId: other.projects[0]!.id,
        stageId: null,
        profileId: account.userId,
        startedAt: new Date().toISOString(),
      }),
    ).rejects.toMatchObject({ code: expect.any(String) });
    expect(await entriesOf(account.userId)).toEqual([]);
  });

  it("a start while another device's entry is open is refused by the one-open-entry rule", async () => {
    const account = await createAccount();
    const { records } = await signedInPage(account);
    const [project] = account.projects;
    const entry = { orgId: account.orgId, projectId: project!.id, stageId: project!.stageId, profileId: account.userId };
    const device = await otherDevice(account);
    const { error } = await device.from("time_entries").insert({
      org_id: account.orgId,
      project_id: project!.id,
      profile_id: account.userId,
      started_at: new Date().toISOString(),
    });
    expect(error).toBeNull();
    await expect(records.startEntry({ ...entry, startedAt: new Date().toISOString() })).rejects.toMatchObject({ code: "23505" });
    expect(await entriesOf(account.userId)).toHaveLength(1);
  });

  // What the office may change while an entry runs; the user must still be able to end it.
  const officeMoves: [string, (account: Account, elsewhere: Account) => PromiseLike<{ error: unknown }>][] = [
    ["its stage moved to another project", (account) =>
      adminClient().from("project_stages").update({ project_id: account.projects[1]!.id }).eq("id", account.projects[0]!.stageId)],
    ["its project moved to another organisation", (account, elsewhere) =>
      adminClient().from("projects").update({ org_id: elsewhere.orgId }).eq("id", account.projects[0]!.id)],
    ["the person moved to another organisation", (account, elsewhere) =>
      adminClient().from("profiles").update({ org_id: elsewhere.orgId }).eq("id", account.userId)],
  ];
  it.each(officeMoves)("a running entry can be stopped after %s", async (_name, move) => {
    const account = await createAccount();
    const elsewhere = await createAccount();
    const { records } = await signedInPage(account);
    const [project] = account.projects;
    const started = await records.startEntry({
      orgId: account.orgId,
      projectId: project!.id,
      stageId: project!.stageId,
      profileId: account.userId,
      startedAt: "2026-03-02T09:00:00.000Z",
    });
    expect((await move(account, elsewhere)).error).toBeNull();
    await records.stopEntry(started.id, "2026-03-02T10:00:00.000Z");
    const [row] = await entriesOf(account.userId);
    expect(Date.parse(row!.ended_at!)).toBe(Date.parse("2026-03-02T10:00:00.000Z"));
    expect(await records.fetchRunningEntry(account.userId)).toBeNull();
  });
});
