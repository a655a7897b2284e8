/** The stage statuses that can still take time. */
export const ACTIVE_STAGE_STATUSES: readonly string[] = ["pending", "in_progress"];

export interface ProjectClient {
  id: string;
  name: string;
}

export interface ProjectStage {
  id: string;
  name: string;
  status: string;
}

/** A project that is not archived and has at least one active stage. */
export interface ActiveProject {
  id: string;
  name: string;
  archived_at: string | null;
  client: ProjectClient | null;
  stages: ProjectStage[];
}


export interface ProjectRow {
  id: string;
  name: string;
  archived_at: string | null;
  client?: ProjectClient | ProjectClient[] | null;
  stages?: Partial<ProjectStage>[] | null;
  [column: string]: unknown;
}

function singleClient(client: ProjectRow["client"]): ProjectClient | null {
  if (Array.isArray(client)) return client[0] ?? null;
  return client ?? null;
}

/** The rows of a project read reshaped: archived projects and inactive stages left out. */
export function activeProjectsOf(rows: readonly ProjectRow[]): ActiveProject[] {
  const projects: ActiveProject[] = [];
  for (const row of rows) {
    if (row.archived_at) continue;
    const stages = (row.stages ?? []).filter(
      (stage): stage is ProjectStage => typeof stage.status === "string" && ACTIVE_STAGE_STATUSES.includes(stage.status),
    );
    if (stages.length === 0) continue;
    projects.push({ ...row, archived_at: row.archived_at ?? null, client: singleClient(row.client), stages });
  }
  return projects;
}
