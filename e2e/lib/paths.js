import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

export const repository = join(dirname(fileURLToPath(import.meta.url)), "../..");
export const programBinary = join(repository, "build/debug/bin/vemra-tandem");
/** Where a run leaves each scenario's logs, and a failing one its screenshots. */
export const evidenceRoot = join(repository, "build/e2e");
