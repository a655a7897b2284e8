import { spawn } from "node:child_process";
import { createInterface } from "node:readline";
import { startProcess, run } from "./processes.js";
import { eventually, sleep } from "./wait.js";

// The body is sent as markup (the daemon announces "body-markup"); the user reads it decoded.
const ENTITIES = { "&quot;": '"', "&apos;": "'", "&lt;": "<", "&gt;": ">", "&amp;": "&" };
const decodeMarkup = (text) => text.replace(/&(quot|apos|lt|gt|amp);/g, (entity) => ENTITIES[entity]);

const NOTIFY_RULE = "type='method_call',interface='org.freedesktop.Notifications',member='Notify'";

/**
 * The session's notification daemon (dunst) and a record of every notice the
 * program asked it to show, read from the bus with dbus-monitor.
 */
export async function startNoticeDaemon(log) {
  const daemon = startProcess("dunst", [], { log });
  const monitor = spawn("dbus-monitor", ["--session", NOTIFY_RULE], { stdio: ["ignore", "pipe", "ignore"] });
  const notices = [];
  let pending = null;
  createInterface({ input: monitor.stdout }).on("line", (line) => {
    if (line.startsWith("method call") && line.includes("member=Notify")) {
      pending = [];
      return;
    }
    if (!pending) return;
    const match = /^\s+string "(.*)"$/.exec(line);
    if (match) pending.push(match[1]);
    // app name, icon, summary and body: the four strings before the actions array
    if (pending.length === 4) {
      notices.push({ app: pending[0], title: pending[2], body: decodeMarkup(pending[3]) });
      pending = null;
    }
  });
  await eventually(
    "the notification daemon owns its bus name",
    async () =>
      (
        await run("dbus-send", [
          "--session",
          "--print-reply",
          "--dest=org.freedesktop.DBus",
          "/org/freedesktop/DBus",
          "org.freedesktop.DBus.NameHasOwner",
          "string:org.freedesktop.Notifications",
        ])
      ).includes("boolean true"),
    10,
  );
  await sleep(300); // dbus-monitor attaches
  return {
    notices,
    /** Waits for a notice with this title (and body, when given) and returns it. */
    async expect(title, body, seconds = 15) {
      return eventually(
        `a desktop notice "${title}"${body === undefined ? "" : ` / "${body}"`}`,
        () => notices.find((n) => n.title === title && (body === undefined || n.body === body)),
        seconds,
      );
    },
    count(title) {
      return notices.filter((n) => n.title === title).length;
    },
    async stop() {
      monitor.kill();
      await daemon.stop();
    },
  };
}
