import { useCallback, useEffect, useRef, useState } from "react";
import { useSharedInterval } from "../../hooks";
import type { ActiveProject } from "./activeProjects";
import { fetchProjects } from "./fetchProjects";
import { fetchProjectsForPeriod } from "./periodicProjectLoad";

export const PROJECT_REFRESH_INTERVAL_MS = 120_000;

export interface ProjectList {
  projects: ActiveProject[];
  loading: boolean;
  refresh(): Promise<void>;
}

/**
 * The active projects, loaded at once and every two minutes while enabled, and
 * by `refresh`; `loading` until the first load has ended and while a load runs.
 */
export function useProjects(enabled: boolean): ProjectList {
  const [projects, setProjects] = useState<ActiveProject[]>([]);
  const [loads, setLoads] = useState(0);
  // before the first load has ended, an empty list says nothing about the projects
  const [firstLoadEnded, setFirstLoadEnded] = useState(false);
  const mounted = useRef(true);
  const started = useRef(0);
  const applied = useRef(0);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const load = useCallback(async (read: () => Promise<ActiveProject[]>) => {
    const number = ++started.current;
    setLoads((count) => count + 1);
    try {
      const fresh = await read();
      // Loads can overlap (an opening during a periodic load); an older answer
      // never replaces a newer one.
      if (mounted.current && number > applied.current) {
        applied.current = number;
        setProjects(fresh);
      }
    } catch {
      // the previous list stays; the next period or opening tries again
    } finally {
      if (mounted.current) {
        setLoads((count) => count - 1);
        setFirstLoadEnded(true);
      }
    }
  }, []);
  const refresh = useCallback(() => load(fetchProjects), [load]);

  useEffect(() => {
    if (!enabled) return;
    void load(fetchProjectsForPeriod);
  }, [enabled, load]);
  useSharedInterval(() => void load(fetchProjectsForPeriod), enabled ? PROJECT_REFRESH_INTERVAL_MS : null);

  return { projects, loading: loads > 0 || (enabled && !firstLoadEnded), refresh };
}
