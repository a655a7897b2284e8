/**
 * What the tests against the local back end share: accounts made through the
 * service role, the page's network link, and page loads over a bridge double.
 */
import { createClient, type SupabaseClient } from "@supabase/supabase-js";
import { afterAll, beforeAll, vi } from "vitest";
import { BACKEND_ANON_KEY } from "../config";
import { installAsBridge, installBridgeDouble, type BridgeDouble } from "../platform/testing/bridgeDouble";
import type { TimeEntryColumns } from "../features/records";
import { startLocalBackendProcess } from "./localBackendProcess";
import { NetworkLink } from "./networkLink";

/** A running local back end and the page's link to it. */
export interface LocalBackend {
  url: string;
  serviceRoleKey: string;
  link: NetworkLink;
}

const admins = new WeakMap<LocalBackend, SupabaseClient>();

function currentBackend(): LocalBackend {
  const backend = (globalThis as { __localBackend?: LocalBackend }).__localBackend;
  if (!backend) throw new Error("the local back end's setup file did not run");
  return backend;
}

/** Points the helpers and the page loads that follow at this back end. */
export function selectBackend(backend: LocalBackend): void {
  (globalThis as { __localBackend?: LocalBackend }).__localBackend = backend;
  vi.stubEnv("VITE_BACKEND_ADDRESS", backend.link.url);
}

/**
 * For the tests of the calling block: a local back end of their own, started
 * with the given settings (a database where the hosted rules can be broken),
 * used by the helpers and the page loads of that block.
 */
export function withOwnBackend(settings: string[]): void {
  let previous: LocalBackend;
  let own: LocalBackend;
  let stopOwn: () => Promise<void>;
  beforeAll(async () => {
    previous = currentBackend();
    const started = await startLocalBackendProcess(settings);
    stopOwn = started.stop;
    own = { url: started.url, serviceRoleKey: started.serviceRoleKey, link: await NetworkLink.open(started.url) };
    selectBackend(own);
  }, 60_000);
  afterAll(async () => {
    await closePages();
    selectBackend(previous);
    await own.link.close();
    await stopOwn();
  });
}

/** The page's connection to the back end; cut it to go offline. */
export function network(): NetworkLink {
  return currentBackend().link;
}

/** A client with the service role, straight to the back end (never through the page's link). */
export function adminClient(): SupabaseClient {
  const backend = currentBackend();
  let admin = admins.get(backend);
  if (!admin) {
    admin = createClient(backend.url, backend.serviceRoleKey, {
      auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
    });
    admins.set(backend, admin);
  }
  return admin;
}

export interface TestProject {
  id: string;
  name: string;
  stageId: string;
}

export interface Account {
  email: string;
  password: string;
  userId: string;
  orgId: string;
  projects: TestProject[];
}

let accounts = 0;

async function must<T>(query: PromiseLike<{ data: T | null; error: unknown }>): Promise<T> {
  const { data, error } = await query;
  if (error || data === null) throw new Error(`fixture: ${JSON.stringify(error)}`);
  return data;
}

/** A new user with a profile in a new organisation (or the given one) holding two projects. */
export async function createAccount(options: { orgId?: string; projects?: TestProject[] } = {}): Promise<Account> {
  const db = adminClient();
  const tag = `${Date.now().toString(36)}-${++accounts}-${Math.random().toString(36).slice(2, 8)}`;
  const orgId =
    options.orgId ?? (await must(db.from("organizations").insert({ name: `Escritório ${tag}` }).select("id").single<{ id: string }>())).id;
  const email = `pessoa-${tag}@vemra.test`;
  const password = `senha-${tag}`;
  const { data, error } = await db.auth.admin.createUser({ email, password, email_confirm: true });
  if (error || !data.user) throw new Error(`fixture: ${JSON.stringify(error)}`);
  const userId = data.user.id;
  const profile = await db.from("profiles").insert({ id: userId, org_id: orgId, full_name: `Pessoa ${tag}` });
  if (profile.error) throw new Error(`fixture: ${JSON.stringify(profile.error)}`);
  let projects = options.projects;
  if (!projects) {
    projects = [];
    for (const name of ["Casa Lago Azul", "Residência Vale Verde"]) {
      const project = await must(
        db.from("projects").insert({ org_id: orgId, name: `${name} ${tag}` }).select("id, name").single<{ id: string; name: string }>(),
      );
      const stage = await must(
        db.from("project_stages").insert({ project_id: project.id, name: "Anteprojeto", status: "in_progress" }).select("id").single<{ id: string }>(),
      );
      projects.push({ id: project.id, name: project.name, stageId: stage.id });
    }
  }
  return { email, password, userId, orgId, projects };
}

export type EntryRecord = TimeEntryColumns;

/** Every time entry of a profile, oldest first, as the back end holds it. */
export function entriesOf(profileId: string): Promise<EntryRecord[]> {
  return must(
    adminClient().from("time_entries").select("*").eq("profile_id", profileId).order("started_at", { ascending: true }),
  ) as Promise<EntryRecord[]>;
}

/** Another device of the same user: its own client, signed in, straight to the back end. */
export async function otherDevice(account: Account): Promise<SupabaseClient> {
  const client = createClient(currentBackend().url, BACKEND_ANON_KEY, {
    auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
  });
  const { error } = await client.auth.signInWithPassword({ email: account.email, password: account.password });
  if (error) throw error;
  return client;
}

type PageModules = Awaited<ReturnType<typeof importPage>>;

async function importPage() {
  return {
    backend: await import("../backend"),
    session: await import("../features/session"),
    records: await import("../features/records"),
    queue: await import("../features/queue"),
    timer: await import("../features/timer"),
    projects: await import("../features/projects"),
  };
}

const loadedPages: PageModules[] = [];

/**
 * A page load over the given bridge double (a fresh one by default): the
 * earlier page stops, every module of the page, the back-end client included,
 * starts anew, and the double's store files and credential store carry over as
 * on disk.
 */
export async function loadPage(double: BridgeDouble = installBridgeDouble()) {
  await closePages();
  installAsBridge(double);
  vi.resetModules();
  const page = await importPage();
  loadedPages.push(page);
  return { double, ...page };
}

/**
 * Ends what earlier page loads left running: token refresh, change feeds, and
 * the client's channel to the clients of other pages, which would otherwise
 * act on a later page's sign-in or sign-out through the later page's bridge.
 */
export async function closePages(): Promise<void> {
  for (const page of loadedPages.splice(0)) {
    const client = page.backend.backendClient;
    await client.auth.dispose();
    await client.removeAllChannels();
    client.realtime.disconnect();
  }
}

/** Waits until the check holds, polling with the real clock. */
export async function eventually<T>(check: () => T | Promise<T>, timeoutMs = 10_000): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    try {
      const value = await check();
      if (value !== false && value !== undefined && value !== null) return value;
      if (Date.now() > deadline) throw new Error(`still ${String(value)} after ${timeoutMs} ms`);
    } catch (error) {
      if (Date.now() > deadline) throw error;
    }
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

/** Signs the page in as the account, through its own back-end client. */
export async function signIn(page: { backend: { backendClient: SupabaseClient } }, account: Account): Promise<void> {
  const { error } = await page.backend.backendClient.auth.signInWithPassword({
    email: account.email,
    password: account.password,
  });
  if (error) throw error;
}

/** A copy of the double as the program finds it after a restart: what was saved to disk, the same credential store. */
export function restartedDouble(previous: BridgeDouble): BridgeDouble {
  const double = installBridgeDouble();
  for (const [name, document] of previous.storeFiles) double.storeFiles.set(name, structuredClone(document));
  for (const [key, value] of previous.keychain) double.keychain.set(key, value);
  return double;
}
