import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { repository } from "./paths.js";
import { startProcess, run } from "./processes.js";
import { eventually } from "./wait.js";

export const BACKEND_URL = "http://127.0.0.1:54321"; // the address the debug build carries
export const DEMO_EMAIL = "demo@vemra.test";
export const DEMO_PASSWORD = "tandem-demo-2026";
export const DEMO_USER_ID = "6f1c3a52-7d4e-4b8a-9c21-0d5e8f7a1b01";
export const DEMO_ORG_ID = "0b7e4c1d-2a3f-4e5b-8c6d-7e8f9a0b1c01";

const cli = join(repository, "devserver/src/cli.js");

/** The devserver's service-role command line. */
async function devserverCli(...args) {
  return JSON.parse(await run("node", [cli, ...args, "--url", BACKEND_URL]));
}

/**
 * The local back end with its migrations and seed (devserver/run-demo.sh), its
 * data in `dataDir` so that it can be stopped and started again with what it held.
 */
export async function startBackend(dataDir, log, environment = {}) {
  const { service_role_key: serviceKey } = await devserverCli("keys");
  let server = null;

  async function start() {
    const before = existsSync(log) ? readFileSync(log, "utf8").length : 0;
    server = startProcess(join(repository, "devserver/run-demo.sh"), [], {
      log,
      env: { ...process.env, VEMRA_DEVSERVER_DATA_DIR: dataDir, ...environment },
    });
    await eventually(
      "the local back end starts",
      () => {
        if (!server.running) throw new Error(`it ended; see ${log}`);
        return readFileSync(log, "utf8").slice(before).includes("Demo sign-in");
      },
      60,
    );
  }
  await start();

  /** Rows of a table as the service role reads them, through the REST interface. */
  async function rows(table, query = "select=*") {
    const response = await fetch(`${BACKEND_URL}/rest/v1/${table}?${query}`, {
      headers: { apikey: serviceKey, authorization: `Bearer ${serviceKey}` },
    });
    if (!response.ok) throw new Error(`reading ${table} failed with ${response.status}: ${await response.text()}`);
    return response.json();
  }

  return {
    rows,
    /** The demo user's time entries, oldest first, with their project's name. */
    async entries() {
      return rows(
        "time_entries",
        `select=id,started_at,ended_at,is_manual,stage_id,project:projects(name)&profile_id=eq.${DEMO_USER_ID}&order=started_at.asc`,
      );
    },
    /** Inserts rows as the service role with the devserver's command line. */
    insert(table, values) {
      return devserverCli("insert", table, JSON.stringify(values));
    },
    /** Stops the back end (its data stays), or starts it again. */
    async stop() {
      await server?.stop();
      server = null;
    },
    start,
  };
}
