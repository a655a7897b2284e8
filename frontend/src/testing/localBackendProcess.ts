/**
 * The local back end (devserver/) as a child process: an in-memory database on
 * a port the system picks. VEMRA_DEVSERVER_DIR points at another copy of
 * devserver/ when needed.
 */
import { execFile, spawn } from "node:child_process";
import { existsSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const FRONTEND_DIR = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
// Its database takes seconds of processor time to set up: a minute or more
// when the machine is loaded.
const START_TIMEOUT_MS = 180_000;

export interface LocalBackendProcess {
  url: string;
  serviceRoleKey: string;
  stop(): Promise<void>;
}

/** Starts a local back end with the given extra settings and waits until it listens. */
export async function startLocalBackendProcess(settings: string[] = []): Promise<LocalBackendProcess> {
  const devserverDir = process.env.VEMRA_DEVSERVER_DIR ?? path.resolve(FRONTEND_DIR, "../devserver");
  const entry = path.join(devserverDir, "src/main.js");
  if (!existsSync(entry)) throw new Error(`the local back end is missing: ${entry}`);
  const child = spawn(process.execPath, [entry, "--port", "0", "--in-memory", ...settings], {
    cwd: devserverDir,
    stdio: ["ignore", "pipe", "pipe"],
  });
  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) {
      const ended = new Promise((resolve) => child.once("exit", resolve));
      child.kill("SIGTERM");
      await ended;
    }
    child.stdout.destroy();
    child.stderr.destroy();
  };
  try {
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
      child.stdout.on("data", read);
      child.stderr.on("data", read);
      child.once("exit", (code) => {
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
    return { url, serviceRoleKey, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}
