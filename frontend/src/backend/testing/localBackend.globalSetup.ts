/**
 * Starts the local back end (devserver/) for the tests that talk to it: one
 * child process per test run, an in-memory database, a port the system picks.
 * VEMRA_DEVSERVER_DIR points at another copy of devserver/ when needed.
 */
import { execFile, spawn, type ChildProcess } from "node:child_process";
import { existsSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import type { TestProject } from "vitest/node";

declare module "vitest" {
  export interface ProvidedContext {
    backendUrl: string;
    backendServiceRoleKey: string;
  }
}

const FRONTEND_DIR = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");
const START_TIMEOUT_MS = 60_000;

let child: ChildProcess | null = null;

export default async function setup(project: TestProject) {
  const devserverDir = process.env.VEMRA_DEVSERVER_DIR ?? path.resolve(FRONTEND_DIR, "../devserver");
  const entry = path.join(devserverDir, "src/main.js");
  if (!existsSync(entry)) throw new Error(`the local back end is missing: ${entry}`);
  // Without the one-open-entry rule: the front end itself must keep a profile at
  // one open entry, and a test can make the state a broken client would leave.
  child = spawn(process.execPath, [entry, "--port", "0", "--in-memory", "--without-open-entry-rule"], {
    cwd: devserverDir,
    stdio: ["ignore", "pipe", "pipe"],
  });
  const url = await new Promise<string>((resolve, reject) => {
    let output = "";
    const timer = setTimeout(() => reject(new Error(`the local back end did not start:\n${output}`)), START_TIMEOUT_MS);
    const read = (chunk: Buffer) => {
      output += chunk.toString();
      const url = /listening on (http:\/\/[^\s]+)/.exec(output)?.[1];
      if (url) {
        clearTimeout(timer);
        resolve(url);
      }
    };
    child!.stdout!.on("data", read);
    child!.stderr!.on("data", read);
    child!.once("exit", (code) => {
      if (code === null) return;
      clearTimeout(timer);
      reject(new Error(`the local back end ended with ${code}:\n${output}`));
    });
  });
  const serviceRoleKey = await new Promise<string>((resolve, reject) => {
    execFile(process.execPath, [path.join(devserverDir, "src/cli.js"), "keys"], { cwd: devserverDir }, (error, stdout) => {
      if (error) reject(error);
      else resolve((JSON.parse(stdout) as { service_role_key: string }).service_role_key);
    });
  });
  project.provide("backendUrl", url);
  project.provide("backendServiceRoleKey", serviceRoleKey);
  return stop;
}

async function stop() {
  const server = child;
  child = null;
  if (!server || server.exitCode !== null) return;
  const ended = new Promise((resolve) => server.once("exit", resolve));
  server.kill("SIGTERM");
  await ended;
  server.stdout?.destroy();
  server.stderr?.destroy();
}
