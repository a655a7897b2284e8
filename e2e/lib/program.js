import { createServer } from "node:net";
import { Capabilities, WebDriver } from "selenium-webdriver";
import { Executor, HttpClient } from "selenium-webdriver/http/index.js";
import { run, startProcess } from "./processes.js";
import { eventually } from "./wait.js";

async function freePort() {
  const server = createServer();
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

/**
 * The real program started by WebKitGTK's own WebDriver with
 * --automation, its output (and the driver's) appended to `log`; `driver` is
 * the session driving its panel view.
 */
export async function startProgram({ binary, env, log }) {
  const port = await freePort();
  const server = startProcess("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], { env, log });
  const url = `http://127.0.0.1:${port}`;
  await eventually(
    "WebKitWebDriver answers",
    async () => {
      if (!server.running) throw new Error(`it ended; see ${log}`);
      return (await fetch(`${url}/status`)).ok;
    },
    15,
  );
  const capabilities = new Capabilities({
    "webkitgtk:browserOptions": { binary, args: ["--automation"] },
  });
  const driver = WebDriver.createSession(new Executor(new HttpClient(url)), capabilities);
  await withTimeout(driver.getSession(), 30, "the WebDriver session starts");
  const pid = Number((await run("pgrep", ["-P", String(server.pid), "-x", "vemra-tandem"])).trim());

  return {
    driver,
    pid,
    /** The program as a user ends it: the tray menu's quit item, then the driver goes. */
    async exited() {
      await eventually("the program ends", async () => !(await alive(pid)), 15);
      await server.stop();
    },
    /** Ends the session (the program quits with it) and the driver. */
    async stop() {
      if (await alive(pid)) {
        await withTimeout(driver.quit(), 5, "the session ends").catch(() => {});
        if (await alive(pid)) process.kill(pid, "SIGKILL");
      }
      await server.stop();
    },
    /** The program is killed outright, as a crash or a power cut would end it. */
    async kill() {
      process.kill(pid, "SIGKILL");
      await eventually("the killed program is gone", async () => !(await alive(pid)), 10);
      await server.stop();
    },
  };
}

async function withTimeout(promise, seconds, what) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: no answer within ${seconds} s`)), seconds * 1000);
  });
  try {
    return await Promise.race([promise, late]);
  } finally {
    clearTimeout(timer);
  }
}

async function alive(pid) {
  try {
    process.kill(pid, 0);
  } catch {
    return false;
  }
  const state = await run("ps", ["-o", "stat=", "-p", String(pid)]).catch(() => "");
  return state.trim() !== "" && !state.startsWith("Z");
}
