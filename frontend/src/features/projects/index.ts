export { ACTIVE_STAGE_STATUSES, type ActiveProject, type ProjectClient, type ProjectStage } from "./activeProjects";
export { fetchProjects } from "./fetchProjects";
export { fetchProjectsForPeriod } from "./periodicProjectLoad";
export { CONTAINMENT_SCORE, IGNORED_WORDS, MATCH_THRESHOLD, matchProject } from "./matchProject";
export { normalizeName } from "./normalizeName";
export { PROJECT_REFRESH_INTERVAL_MS, useProjects, type ProjectList } from "./useProjects";
