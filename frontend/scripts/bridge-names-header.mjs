// Writes the C++ header of the names the page and the native program share,
// from their one source, src/platform/bridgeNames.js: each exported text
// becomes a `const char*` constant of the same name, each list of texts a
// std::array of them, in the namespace vemra::bridge_names.
// Usage: node bridge-names-header.mjs <bridgeNames.js> <output .hpp>
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { pathToFileURL } from "node:url";

const [sourceFile, outFile] = process.argv.slice(2);
if (!sourceFile || !outFile) {
  console.error("usage: bridge-names-header.mjs <bridgeNames.js> <output .hpp>");
  process.exit(2);
}

function fail(message) {
  console.error(`${sourceFile}: ${message}`);
  process.exit(1);
}

// Printable ASCII only, so that the JSON form of a text is also its C++ literal.
function literal(name, text) {
  if (typeof text !== "string" || !/^[\x20-\x7e]*$/.test(text)) fail(`${name} holds something other than texts of printable ASCII`);
  return JSON.stringify(text);
}

const names = await import(pathToFileURL(resolve(sourceFile)).href);
const lines = [];
for (const [name, value] of Object.entries(names)) {
  if (!/^[A-Z][A-Z0-9_]*$/.test(name)) fail(`the export ${name} is not named in upper snake case`);
  if (Array.isArray(value)) {
    const items = value.map((item) => literal(name, item)).join(", ");
    lines.push(`inline constexpr std::array<const char*, ${value.length}> ${name}{${items}};`);
  } else {
    lines.push(`inline constexpr const char* ${name} = ${literal(name, value)};`);
  }
}
if (lines.length === 0) fail("exports no names");

const header = `// Made by the build from frontend/src/platform/bridgeNames.js: edit that file.
#pragma once

#include <array>

namespace vemra::bridge_names {

${lines.join("\n")}

}  // namespace vemra::bridge_names
`;
// Rewritten only when the names changed, so that nothing rebuilds for nothing.
if (!existsSync(outFile) || readFileSync(outFile, "utf8") !== header) {
  mkdirSync(dirname(outFile), { recursive: true });
  writeFileSync(outFile, header);
}
