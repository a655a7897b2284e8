// The built page's scripts and style sheet, raw and brotli -q 11 (as they are
// embedded), beside their budgets, and the raw script run at start for each
// view the page can show first: the page's script module with what it imports,
// and the view's script with what that imports. A figure to read, not a test:
// it always ends with 0 when the build output is there.
// Usage: node page_size.mjs <front-end build folder>
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { brotliCompressSync, constants } from "node:zlib";

// The seed's budgets: its one script and its one style sheet, brotli -q 11.
const BUDGETS = { ".js": ["scripts", 117_895], ".css": ["style sheet", 3_815] };

const distDir = process.argv[2];
if (!distDir) {
  console.error("usage: page_size.mjs <front-end build folder>");
  process.exit(2);
}
const assets = join(distDir, "assets");
const number = (n) => n.toLocaleString("en-US");
const brotli = (bytes) => brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;

for (const [extension, [label, budget]] of Object.entries(BUDGETS)) {
  const files = readdirSync(assets).filter((file) => file.endsWith(extension));
  let [raw, compressed] = [0, 0];
  for (const name of files) {
    const bytes = readFileSync(join(assets, name));
    raw += bytes.length;
    compressed += brotli(bytes);
  }
  const share = ((compressed / budget) * 100).toFixed(1);
  console.log(
    `${label.padEnd(12)} ${`${files.length} file${files.length === 1 ? "" : "s"}`.padEnd(8)} ${number(raw).padStart(9)} B raw, ` +
      `${number(compressed).padStart(8)} B brotli (budget ${number(budget)} B: ${share} %)`,
  );
}

// The script modules and their imports of one another ("./name.js").
const scripts = new Map();
for (const name of readdirSync(assets).filter((file) => file.endsWith(".js"))) {
  const code = readFileSync(join(assets, name), "utf8");
  const names = (pattern) => [...code.matchAll(pattern)].map((match) => match[1]);
  scripts.set(name, {
    size: Buffer.byteLength(code),
    static: names(/(?:\bfrom|\bimport)\s*["'`]\.\/([^"'`]+\.js)["'`]/g),
    dynamic: names(/\bimport\(\s*["'`]\.\/([^"'`]+\.js)["'`]\s*\)/g),
  });
}
const withStaticImports = (name, into = new Set()) => {
  if (into.has(name) || !scripts.has(name)) return into;
  into.add(name);
  for (const next of scripts.get(name).static) withStaticImports(next, into);
  return into;
};
const page = readFileSync(join(distDir, "index.html"), "utf8");
const entry = /<script type="module"[^>]* src="\/assets\/([^"]+\.js)"/.exec(page)?.[1];
if (!entry || !scripts.has(entry)) {
  console.error("the page names no script module of the build");
  process.exit(1);
}
const views = [...new Set([...withStaticImports(entry)].flatMap((name) => scripts.get(name).dynamic))];
const starts = views.length ? views.map((view) => [view, withStaticImports(view, withStaticImports(entry))]) : [["", withStaticImports(entry)]];
for (const [view, run] of starts) {
  const raw = [...run].reduce((sum, name) => sum + scripts.get(name).size, 0);
  const label = view ? `with ${view.replace(/-[A-Za-z0-9_-]{8}\.js$/, "")}` : "";
  console.log(`at start     ${label.padEnd(20)} ${number(raw).padStart(9)} B raw script run (${run.size} file${run.size === 1 ? "" : "s"})`);
}
