import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { lstatSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, readlinkSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before } from "node:test";
import { BACKEND_URL } from "../lib/backend.js";
import { repository } from "../lib/paths.js";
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

// A development release (the debug build's local back end and development key), for tests alone.
before(() => release("package", newer, "--development"), { timeout: 20 * 60_000 });
after(() => rmSync(releases, { recursive: true, force: true }));

// The debug build installed as a user installs it, into a prefix that holds other programs' files.
const prefix = join(releases, "prefix");
before(async () => {
  for (const [file, text] of [
    ["bin/other-tool", "#!/bin/sh\necho other\n"],
    ["lib/libother.so.1", "a library"],
    ["share/man/man1/other-tool.1", ".TH OTHER-TOOL 1"],
    ["share/keyrings/login.keyring", "the user's keyring"],
  ]) {
    mkdirSync(join(prefix, file, ".."), { recursive: true });
    writeFileSync(join(prefix, file), text);
  }
  symlinkSync("libother.so.1", join(prefix, "lib/libother.so"));
  await run("cmake", ["--install", join(repository, "build/debug"), "--prefix", prefix]);
});
const installedProgram = join(prefix, "bin/vemra-tandem");

// Every file of the prefix by its bytes and every link by its target.
function prefixDigest(folder = prefix, hash = createHash("sha256")) {
  for (const name of readdirSync(folder).sort()) {
    const path = join(folder, name);
    const info = lstatSync(path);
    hash.update(`${path}\0`);
    if (info.isSymbolicLink()) hash.update(`-> ${readlinkSync(path)}`);
    else if (info.isDirectory()) prefixDigest(path, hash);
    else hash.update(readFileSync(path));
  }
  return folder === prefix ? hash.digest("hex") : hash;
}

scenario("an update signed with another key is offered, refused and changes nothing in the prefix", async (world) => {
  const otherKey = join(releases, "other.key");
  await run("minisign", ["-G", "-W", "-p", join(releases, "other.pub"), "-s", otherKey]);
  await release("sign", newer, otherKey);
  await release("publish", newer, BACKEND_URL);

  await world.startProgram(installedProgram);
  await world.signIn();
  const { panel } = world;
  const pill = await panel.button("Nova versão", 20);
  assert.equal(await pill.getAttribute("title"), `Instalar versão ${newer}`);
  world.passed(`the ${installed} program offers ${newer} in the header's "Nova versão" pill`);

  const before = prefixDigest();
  await pill.click();
  await panel.expectText(FAILURE, 30);
  assert.equal(await (await panel.button("Nova versão")).isEnabled(), true, "the pill can be pressed again");
  assert.equal(prefixDigest(), before, "the prefix is byte for byte as it was");
  assert.deepEqual(readdirSync(join(prefix, "lib/vemra-tandem")).sort(), [installed, "current"], "nothing was unpacked in the program's tree");
  await panel.expectMainPanel();
  world.passed("pressing it shows the failure text; the program runs on and its prefix is unchanged");
});
