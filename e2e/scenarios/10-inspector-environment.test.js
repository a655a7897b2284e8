import assert from "node:assert/strict";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { findProgramWindows } from "../lib/desktop.js";
import { programBinary, repository } from "../lib/paths.js";
import { run, startProcess } from "../lib/processes.js";
import { eventually, sleep } from "../lib/wait.js";

// WebKit opens an unauthenticated inspector listener when one of these is in
// its environment, and lists the panel page there as a target anyone may drive.
const INSPECTOR = { WEBKIT_INSPECTOR_SERVER: "127.0.0.1:9334", WEBKIT_INSPECTOR_HTTP_SERVER: "127.0.0.1:9333" };
const shippedBinary = join(repository, "build/release/bin/vemra-tandem");

async function listeningPorts() {
  const lines = (await run("ss", ["-Hltn"])).trim().split("\n");
  return lines.map((line) => Number(line.trim().split(/\s+/)[3]?.split(":").pop())).filter(Boolean);
}

const cases = [
  { name: "a test build started without --automation", binary: programBinary, args: [] },
  { name: "a build without automation, even with --automation", binary: shippedBinary, args: ["--automation"] },
];

for (const { name, binary, args } of cases) {
  test(`${name} opens no inspector listener whatever its environment says`, { skip: !existsSync(binary) && `${binary} is not built` }, async () => {
    const home = mkdtempSync(join(tmpdir(), "vemra-e2e-inspector-"));
    const program = startProcess(binary, args, {
      env: { ...process.env, ...INSPECTOR, HOME: home, XDG_DATA_HOME: join(home, "data"), XDG_CONFIG_HOME: join(home, "config") },
    });
    try {
      const windows = await findProgramWindows(home);
      await eventually("the program's endpoint listens", async () => (await listeningPorts()).includes(47823));
      await sleep(2000);
      const ports = await listeningPorts();
      assert.deepEqual(ports.filter((port) => port !== 47823), [], `nothing but the endpoint listens (seen: ${ports.join(", ")})`);
      assert.equal(await windows.panelShown(), false, "the panel stays hidden: no session was handed a view");
    } finally {
      await program.stop();
      rmSync(home, { recursive: true, force: true });
    }
  });
}
