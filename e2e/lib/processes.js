import { spawn, execFile } from "node:child_process";
import { openSync, closeSync } from "node:fs";
import { promisify } from "node:util";

const execFileAsync = promisify(execFile);

/**
 * Runs a command to its end (killed after 30 s); resolves with its standard
 * output, rejects with its error output.
 */
export async function run(command, args, options = {}) {
  const { stdout } = await execFileAsync(command, args, { maxBuffer: 16 << 20, timeout: 30_000, ...options });
  return stdout;
}

/**
 * Starts a long-running process in a process group of its own, its output
 * appended to `log`. `stop()` ends the whole group.
 */
export function startProcess(command, args, { log, env = process.env, cwd } = {}) {
  const out = log ? openSync(log, "a") : "ignore";
  const child = spawn(command, args, { env, cwd, detached: true, stdio: ["ignore", out, out] });
  if (log) closeSync(out);
  const exited = new Promise((resolve) => child.once("exit", (code, signal) => resolve({ code, signal })));
  let ended = false;
  exited.then(() => (ended = true));
  return {
    pid: child.pid,
    exited,
    get running() {
      return !ended;
    },
    async stop(signal = "SIGTERM") {
      if (!ended) {
        try {
          process.kill(-child.pid, signal);
        } catch {
          // already gone
        }
      }
      const timer = setTimeout(() => {
        try {
          process.kill(-child.pid, "SIGKILL");
        } catch {
          // already gone
        }
      }, 5000);
      await exited;
      clearTimeout(timer);
    },
  };
}
