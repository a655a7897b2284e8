import { run, startProcess } from "./processes.js";
import { eventually } from "./wait.js";

const COLLECTIONS = [
  "--session",
  "--print-reply",
  "--dest=org.freedesktop.secrets",
  "/org/freedesktop/secrets",
  "org.freedesktop.DBus.Properties.Get",
  "string:org.freedesktop.Secret.Service",
  "string:Collections",
];

/**
 * An unlocked keyring of the scenario's own, as a desktop login gives: a
 * Secret Service (gnome-keyring) on the session's bus, its files and sockets
 * under the scenario's home and runtime folder (`env`), its output in `log`.
 * The session's bus starts no service by itself, so nothing else can take the
 * name and ask for a password. `stop()` ends it.
 */
export async function startKeyring(env, log) {
  const daemon = startProcess(
    "bash",
    ["-c", 'echo "e2e-keyring" | exec gnome-keyring-daemon --foreground --unlock --components=secrets'],
    { env, log },
  );
  await eventually(
    "the keyring's login collection is on the bus",
    async () => {
      if (!daemon.running) throw new Error(`the keyring daemon ended; see ${log}`);
      return (await run("dbus-send", COLLECTIONS, { env }).catch(() => "")).includes("/collection/login");
    },
    15,
  ).catch(async (error) => {
    await daemon.stop();
    throw error;
  });
  return { stop: () => daemon.stop() };
}
