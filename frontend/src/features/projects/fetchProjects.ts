import { backendClient } from "../../backend";
import { activeProjectsOf, type ActiveProject, type ProjectRow } from "./activeProjects";

const PROJECT_SELECT = "id, name, archived_at, client:clients(id, name), stages:project_stages(id, name, status)";

/** The projects that can take time, newest first, as the back end lets this user see them. */
export async function fetchProjects(): Promise<ActiveProject[]> {
  const { data, error } = await backendClient
    .from("projects")
    .select(PROJECT_SELECT)
    .order("created_at", { ascending: false });
  if (error) throw error;
  return activeProjectsOf((data ?? []) as unknown as ProjectRow[]);
}

