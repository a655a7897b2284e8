// The built page's script and style sheet, raw and brotli -q 11 (as they are
// embedded), beside their budgets. A figure to read, not a test: it always
// ends with 0 when the build output is there.
// Usage: node page_size.mjs <front-end build folder>
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { brotliCompressSync, constants } from "node:zlib";

const BUDGETS = { ".js": ["script", 117_895], ".css": ["style sheet", 3_815] };

const distDir = process.argv[2];
if (!distDir) {
  console.error("usage: page_size.mjs <front-end build folder>");
  process.exit(2);
}
const assets = join(distDir, "assets");
const number = (n) => n.toLocaleString("en-US");
for (const [extension, [label, budget]] of Object.entries(BUDGETS)) {
  for (const name of readdirSync(assets).filter((file) => file.endsWith(extension))) {
    const raw = readFileSync(join(assets, name));
    const compressed = brotliCompressSync(raw, {
      params: { [constants.BROTLI_PARAM_QUALITY]: 11 },
    }).length;
    const share = ((compressed / budget) * 100).toFixed(1);
    console.log(
      `${label.padEnd(12)} ${name.padEnd(24)} ${number(raw.length).padStart(9)} B raw, ` +
        `${number(compressed).padStart(8)} B brotli (budget ${number(budget)} B: ${share} %)`,
    );
  }
}
