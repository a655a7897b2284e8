import { useCallback, useEffect, useRef, useState } from "react";
import { IDLE_EVENT_CHANNEL, listenUntilStopped, notifyIfPermitted, setTrayIcon, showPanel } from "../../platform";
import type { Timer } from "../timer";

/** What the activity watcher sends once per stretch without keyboard or mouse input. */
export interface IdleEvent {
  event: string;
  idle_minutes: number;
  timestamp: string;
}

/** An automatic pause the user has not acted on yet. */
export interface AutoPause {
  projectName: string;
  idleMinutes: number;
}

export interface IdleAutoPause {
  autoPaused: AutoPause | null;
  resume(): Promise<void>;
  dismiss(): void;
}

/** Pauses a running timer when the user is reported idle, and keeps the pause for its card. */
export function useIdleAutoPause(timer: Timer): IdleAutoPause {
  const [autoPaused, setAutoPausedState] = useState<AutoPause | null>(null);
  const current = useRef<AutoPause | null>(null);
  const setAutoPaused = useCallback((record: AutoPause | null) => {
    current.current = record;
    setAutoPausedState(record);
  }, []);
  const latestTimer = useRef(timer);
  latestTimer.current = timer;
  const resuming = useRef(false);

  useEffect(
    () =>
      listenUntilStopped<IdleEvent>(IDLE_EVENT_CHANNEL, (payload) => {
        const running = latestTimer.current;
        if (running.mode !== "running" || !running.project) return;
        const projectName = running.project.name;
        const idleMinutes = payload.idle_minutes;
        running.pause().then(
          () => {
            // also after a stop the back end refused: the timer then runs on with its failure text
            setAutoPaused({ projectName, idleMinutes });
            setTrayIcon("notifications");
            showPanel().catch(() => undefined);
            void notifyIfPermitted(
              "Apontamento pausado automaticamente",
              `Sem atividade há ${idleMinutes} min — pausamos o apontamento em "${projectName}".`,
            );
          },
          () => undefined,
        );
      }),
    [setAutoPaused],
  );

  const resume = useCallback(async () => {
    if (!current.current || resuming.current) return;
    resuming.current = true;
    try {
      // a timer already running again (a failed pause, or started by hand) is left as it is
      if (latestTimer.current.mode !== "running") await latestTimer.current.start();
      setAutoPaused(null);
    } catch {
      // the start could not be queued: the card stays
    } finally {
      resuming.current = false;
    }
  }, [setAutoPaused]);

  const dismiss = useCallback(() => setAutoPaused(null), [setAutoPaused]);

  return { autoPaused, resume, dismiss };
}
