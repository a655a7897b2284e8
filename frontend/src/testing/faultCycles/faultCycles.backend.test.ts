/**
 * Random fault sequences of the timer against the local back end. Each
 * sequence is drawn from its seed; a failing one prints its seed, steps and
 * what was worked and booked. FAULT_CYCLES sets how many run (24 unless set)
 * and FAULT_CYCLE_SEED the first seed (1 unless set):
 *   FAULT_CYCLES=500 FAULT_CYCLE_SEED=7000 npm run fault-cycles
 *   FAULT_CYCLES=1 FAULT_CYCLE_SEED=42 npm run fault-cycles   # one sequence again
 */
import { expect, it } from "vitest";
import { createAccount, type Account } from "../localBackend";
import { runFaultSequence, type SequenceReport } from "./runSequence";
import { addCounts, NO_FAULTS } from "./tally";

const count = Number(process.env.FAULT_CYCLES ?? 24);
const firstSeed = Number(process.env.FAULT_CYCLE_SEED ?? 1);

function reportText(report: SequenceReport): string {
  const faults = Object.entries(report.counts)
    .filter(([, value]) => value > 0)
    .map(([key, value]) => `${key} ${value}`)
    .join(", ");
  return [`seed ${report.seed}: ${faults}`, ...report.log].join("\n");
}

it(
  `${count} random fault sequences from seed ${firstSeed}`,
  async () => {
    const a = await createAccount();
    const b = await createAccount({ orgId: a.orgId, projects: a.projects });
    const users: [Account, Account] = [a, b];
    let total = NO_FAULTS;
    const failing: SequenceReport[] = [];
    for (let seed = firstSeed; seed < firstSeed + count; seed++) {
      const report = await runFaultSequence(seed, users);
      total = addCounts(total, report.counts);
      const faulty = report.stopped !== undefined || Object.values(report.counts).some((value) => value > 0);
      if (faulty) failing.push(report);
      // As each ends, so that a long run shows what it found so far.
      if (faulty || process.env.FAULT_CYCLE_LOG) console.info(reportText(report));
    }
    console.info(`${count} fault sequences from seed ${firstSeed}:`, total);
    expect(failing.filter((report) => report.stopped).map((report) => report.seed)).toEqual([]);
    expect(total).toEqual(NO_FAULTS);
  },
  count * 180_000,
);
