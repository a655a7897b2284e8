import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before } from "node:test";
import { BACKEND_URL } from "../lib/backend.js";
import { programBinary, repository } from "../lib/paths.js";
import { run } from "../lib/processes.js";
import { scenario } from "../lib/scenario.js";

const FAILURE = "Não foi possível instalar agora. Tente de novo mais tarde.";
const releaseScript = join(repository, "scripts/release.sh");

// The version the debug build reports, and the next one, which the release step builds.
const installed = readFileSync(join(repository, "build/debug/CMakeCache.txt"), "utf8").match(/^VEMRA_VERSION:STRING=(.+)$/m)[1];
const [major, minor, patch] = installed.split(".").map(Number);
const newer = `${major}.${minor}.${patch + 1}`;

const releases = mkdtempSync(join(tmpdir(), "vemra-e2e-releases-"));
const release = (...args) =>
  run(releaseScript, args, { env: { ...process.env, VEMRA_RELEASE_DIR: releases }, timeout: 20 * 60_000 });

before(() => release("package", newer), { timeout: 20 * 60_000 });
after(() => rmSync(releases, { recursive: true, force: true }));

const digest = (file) => createHash("sha256").update(readFileSync(file)).digest("hex");
// What the install step would touch: the program's tree and the folder it unpacks into beside it.
const tree = dirname(dirname(programBinary));
const staged = join(dirname(tree), `.${tree.split("/").pop()}.update`);
const programFolder = () => readdirSync(dirname(programBinary)).sort().join("\n");

scenario("an update signed with another key is offered, refused and changes nothing", async (world) => {
  const otherKey = join(releases, "other.key");
  await run("minisign", ["-G", "-W", "-p", join(releases, "other.pub"), "-s", otherKey]);
  await release("sign", newer, otherKey);
  await release("publish", newer, BACKEND_URL);

  await world.signIn();
  const { panel } = world;
  const pill = await panel.button("Nova versão", 20);
  assert.equal(await pill.getAttribute("title"), `Instalar versão ${newer}`);
  world.passed(`the ${installed} program offers ${newer} in the header's "Nova versão" pill`);

  const binaryBefore = digest(programBinary);
  const folderBefore = programFolder();
  await pill.click();
  await panel.expectText(FAILURE, 30);
  assert.equal(await (await panel.button("Nova versão")).isEnabled(), true, "the pill can be pressed again");
  assert.equal(digest(programBinary), binaryBefore, "the program's executable is unchanged");
  assert.equal(programFolder(), folderBefore, "the program's folder is unchanged");
  assert.equal(existsSync(staged), false, "nothing was unpacked beside the program's tree");
  await panel.expectMainPanel();
  world.passed("pressing it shows the failure text; the program runs on and its tree is unchanged");
});
