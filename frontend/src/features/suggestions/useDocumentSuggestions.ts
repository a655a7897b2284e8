import { useCallback, useEffect, useRef, useState } from "react";
import { useSharedInterval } from "../../hooks";
import { listenUntilStopped, notifyIfPermitted, REVIT_EVENT_CHANNEL, setTrayIcon, showPanel } from "../../platform";
import { fetchProjectsForPeriod, PROJECT_REFRESH_INTERVAL_MS, type ActiveProject } from "../projects";
import { insertCompletedEntry } from "../records";
import { formatElapsed, type Timer } from "../timer";
import { activityLongEnough, SUGGESTION_DELAY_MS, trackDocument, type ActivityTable, type DocumentActivity } from "./documentActivity";
import { freeTimeIn, isoText, totalLength } from "./freeTime";
import { readEventTime } from "./eventTime";
import { useRendered } from "./useRendered";

/** A document event of the activity watcher or the Revit add-in. */
export interface DocEvent {
  event: string;
  doc_title: string;
  doc_path: string | null;
  timestamp: string;
}

export type Suggestion =
  | { kind: "start" | "switch"; project: ActiveProject; docTitle: string }
  | { kind: "retro"; project: ActiveProject; docTitle: string; startedAt: string; endedAt: string };

export interface DocumentSuggestions {
  suggestion: Suggestion | null;
  acceptStart(): Promise<void>;
  acceptRetro(): Promise<void>;
  snooze(): void;
  dismiss(): void;
}

const TIMER_NOTICE_TITLES = {
  start: "Parece que você começou a trabalhar",
  switch: "Parece que você mudou de projeto",
} as const;
const timerNoticeBody = (kind: "start" | "switch", name: string) =>
  kind === "start" ? `Iniciar apontamento de horas em "${name}"?` : `Trocar o apontamento pra "${name}"?`;

function bringForward() {
  setTrayIcon("notifications");
  showPanel().catch(() => undefined);
}

/**
 * Suggestions from the documents the user works on: start or switch the timer
 * after three minutes of activity on a document that matches a project, book
 * the time of such a document closed untimed, and finalise the timer's entry
 * when the document of its project closes.
 */
export function useDocumentSuggestions(timer: Timer, profileId?: string | null, orgId?: string | null): DocumentSuggestions {
  const [suggestion, setSuggestionState] = useState<Suggestion | null>(null);
  const current = useRef<Suggestion | null>(null);
  const show = useCallback((next: Suggestion | null) => {
    current.current = next;
    setSuggestionState(next);
  }, []);
  /** Clears the suggestion an action acted on, unless a newer one replaced it meanwhile. */
  const settle = useCallback((acted: Suggestion) => {
    if (current.current === acted) show(null);
  }, [show]);

  const { latest: latestTimer, afterRender } = useRendered(timer);
  const ids = useRef({ profileId, orgId });
  ids.current = { profileId, orgId };
  const projects = useRef<ActiveProject[]>([]);
  const activities = useRef<ActivityTable>(new Map());
  // one accept at a time: a double press books one span and opens one entry
  const accepting = useRef(false);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const loadProjects = useCallback(
    () =>
      void fetchProjectsForPeriod().then(
        (list) => {
          if (mounted.current) projects.current = list;
        },
        () => undefined,
      ),
    [],
  );
  useEffect(loadProjects, [loadProjects]);
  useSharedInterval(loadProjects, PROJECT_REFRESH_INTERVAL_MS);

  const documentChanged = useCallback(
    (activity: DocumentActivity, timestamp: unknown) => {
      const time = readEventTime(timestamp);
      if (activity.firstActivityAt === null) activity.firstActivityAt = time;
      activity.lastActivityAt = time;
      const project = activity.matchedProject;
      if (activity.suggested || activity.ignored || !project || !activityLongEnough(activity)) return;
      const timerNow = latestTimer.current;
      if (timerNow.mode === "running" && timerNow.project?.id === project.id) return;
      activity.suggested = true;
      const kind = timerNow.mode === "running" ? "switch" : "start";
      show({ kind, project, docTitle: activity.docTitle });
      bringForward();
      void notifyIfPermitted(TIMER_NOTICE_TITLES[kind], timerNoticeBody(kind, project.name));
    },
    [latestTimer, show],
  );

  /** The retroactive card for a closed document, when a part of its span long enough is not booked yet. */
  const offerRetro = useCallback(
    async (project: ActiveProject, activity: DocumentActivity) => {
      const span = { start: activity.firstActivityAt!, end: activity.lastActivityAt! };
      const profile = ids.current.profileId;
      if (!profile) return; // whose entries cover the span cannot be told yet
      const free = await freeTimeIn(profile, span).catch(() => null);
      if (!mounted.current || !free || totalLength(free) < SUGGESTION_DELAY_MS) return;
      show({ kind: "retro", project, docTitle: activity.docTitle, startedAt: isoText(span.start), endedAt: isoText(span.end) });
      bringForward();
    },
    [show],
  );

  const documentClosed = useCallback(
    async (activity: DocumentActivity) => {
      const project = activity.matchedProject;
      const timerNow = latestTimer.current;
      if (project && timerNow.mode === "running" && timerNow.project?.id === project.id) {
        // the time booked, not the clock's last tick: hidden, the panel renders once a minute
        const label = timerNow.startedAt ? formatElapsed(Date.now() - Date.parse(timerNow.startedAt)) : timerNow.elapsedLabel;
        try {
          await timerNow.finalize();
        } catch {
          return; // the queue could not be written: the record stays
        }
        // also after a stop the back end refused: the timer then shows its own failure text
        void notifyIfPermitted("Apontamento salvo", `Você trabalhou ${label} no projeto "${project.name}".`);
        activities.current.delete(activity.docTitle);
        return;
      }
      activities.current.delete(activity.docTitle);
      if (project && !activity.suggested && activityLongEnough(activity)) await offerRetro(project, activity);
    },
    [latestTimer, offerRetro],
  );

  useEffect(
    () =>
      listenUntilStopped<unknown>(REVIT_EVENT_CHANNEL, (payload) => {
        const event = (typeof payload === "object" && payload !== null ? payload : {}) as Partial<Record<keyof DocEvent, unknown>>;
        if (typeof event.doc_title !== "string") return;
        const activity = trackDocument(activities.current, event.doc_title, projects.current);
        if (event.event === "doc-changed") documentChanged(activity, event.timestamp);
        else if (event.event === "doc-closed") void documentClosed(activity);
      }),
    [documentChanged, documentClosed],
  );

  const dismiss = useCallback(() => {
    const shown = current.current;
    if (!shown) return;
    const activity = activities.current.get(shown.docTitle);
    if (activity) activity.ignored = true;
    show(null);
  }, [show]);

  const snooze = useCallback(() => {
    const shown = current.current;
    if (!shown) return;
    const activity = activities.current.get(shown.docTitle);
    if (activity) {
      activity.suggested = false;
      activity.firstActivityAt = activity.lastActivityAt;
    }
    show(null);
  }, [show]);

  const acceptRetro = useCallback(async () => {
    const shown = current.current;
    const { profileId: profile, orgId: org } = ids.current;
    if (shown?.kind !== "retro" || !profile || !org || accepting.current) return;
    accepting.current = true;
    try {
      // read again: what was booked since the card came is not booked twice
      const free = await freeTimeIn(profile, { start: Date.parse(shown.startedAt), end: Date.parse(shown.endedAt) }).catch(() => []);
      for (const part of free) {
        await insertCompletedEntry({
          orgId: org,
          projectId: shown.project.id,
          stageId: shown.project.stages[0]?.id ?? null,
          profileId: profile,
          startedAt: isoText(part.start),
          endedAt: isoText(part.end),
        }).catch(() => undefined); // not queued: a part that cannot be booked now is dropped
      }
      settle(shown);
    } finally {
      accepting.current = false;
    }
  }, [settle]);

  const acceptStart = useCallback(async () => {
    const shown = current.current;
    if (!shown || shown.kind === "retro" || accepting.current) return;
    accepting.current = true;
    try {
      if (latestTimer.current.mode === "running") {
        await latestTimer.current.pause();
        await afterRender();
        // the back end did not end the entry: starting another would leave two open
        if (latestTimer.current.mode === "running") return;
      }
      latestTimer.current.selectProject(shown.project);
      await latestTimer.current.start();
      settle(shown);
    } catch {
      // the timer could not write its queue: the suggestion stays
    } finally {
      accepting.current = false;
    }
  }, [afterRender, latestTimer, settle]);

  return { suggestion, acceptStart, acceptRetro, snooze, dismiss };
}
