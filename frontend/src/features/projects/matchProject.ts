import type { ActiveProject } from "./activeProjects";
import { normalizeName } from "./normalizeName";

export const MATCH_THRESHOLD = 0.6;
export const CONTAINMENT_SCORE = 0.85;
export const MIN_TOKEN_LENGTH = 3;

/** Words too common in project and file names to tell projects apart. */
export const IGNORED_WORDS: ReadonlySet<string> = new Set([
  "casa",
  "projeto",
  "edicula",
  "reforma",
  "ampliacao",
  "apartamento",
  "sobrado",
  "residencia",
  "residencial",
  "obra",
  "cliente",
  "arquitetura",
  "interiores",
  "comercial",
  "loja",
  "escritorio",
  "chale",
  "com",
]);

function tokensOf(normalized: string): Set<string> {
  return new Set(
    normalized.split(" ").filter((word) => word.length >= MIN_TOKEN_LENGTH && !IGNORED_WORDS.has(word)),
  );
}

function score(documentName: string, projectName: string): number {
  if (documentName === projectName) return 1;
  if (documentName.includes(projectName) || projectName.includes(documentName)) return CONTAINMENT_SCORE;
  const projectTokens = tokensOf(projectName);
  if (projectTokens.size === 0) return 0;
  const documentTokens = tokensOf(documentName);
  let shared = 0;
  for (const token of projectTokens) if (documentTokens.has(token)) shared++;
  return shared / projectTokens.size;
}

/** The project a document name belongs to, or null; of equal scores the earlier project wins. */
export function matchProject<P extends Pick<ActiveProject, "name">>(docTitle: string, projects: readonly P[]): P | null {
  const documentName = normalizeName(docTitle);
  if (documentName === "") return null;
  let best: { project: P; score: number } | null = null;
  for (const project of projects) {
    const projectName = normalizeName(project.name);
    if (projectName === "") continue;
    const projectScore = score(documentName, projectName);
    if (projectScore >= MATCH_THRESHOLD && (best === null || projectScore > best.score)) {
      best = { project, score: projectScore };
    }
  }
  return best?.project ?? null;
}
