import { shareWhilePending } from "../../hooks";
import { fetchProjects } from "./fetchProjects";

/**
 * The list's periodic loads, the picker's and the suggestions': due on the
 * same tick, they make one read of the back end and get the same answer.
 */
export const fetchProjectsForPeriod = shareWhilePending(fetchProjects);
