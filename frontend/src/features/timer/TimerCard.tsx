import { ChevronDown, Clock, Pause, Play, Square } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { SectionCard } from "../../components/SectionCard";
import { useProjects, type ActiveProject } from "../projects";
import type { Timer } from "./index";

export const PENDING_SYNC_ONLINE_TEXT = "Não conseguimos sincronizar ainda — tentando de novo sozinho.";
export const PENDING_SYNC_OFFLINE_TEXT = "Sem conexão — sincroniza sozinho quando voltar.";
/** While the back end could not say whether an entry of the profile is open. */
export const RUNNING_UNCHECKED_TEXT = "Não conseguimos verificar se há um apontamento em andamento — tentando de novo sozinho.";

const MUTED_TEXT = "text-[12px] text-muted-foreground";
const BUTTON = "flex items-center gap-1.5 rounded-lg px-3 py-1.5 text-[12px] font-semibold";
const ICON = "h-3.5 w-3.5 shrink-0";

/** The picker's label of a project: its client's name first, when it has one. */
function projectLabel(project: ActiveProject): string {
  return project.client?.name ? `${project.client.name} — ${project.name}` : project.name;
}

export interface TimerCardProps {
  timer: Timer;
}

/** The user's direct control of the timer: a project picker while idle, the running session otherwise. */
export function TimerCard({ timer }: TimerCardProps) {
  const idle = timer.mode === "idle";
  const { projects, loading, refresh } = useProjects(idle);
  const [open, setOpen] = useState(false);
  const picker = useRef<HTMLDivElement>(null);
  const listShown = idle && open && !loading && projects.length > 0;

  useEffect(() => {
    if (!listShown) return;
    const closeOnOutsidePress = (event: MouseEvent) => {
      if (!picker.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", closeOnOutsidePress);
    return () => document.removeEventListener("mousedown", closeOnOutsidePress);
  }, [listShown]);

  const togglePicker = () => {
    if (!open) void refresh();
    setOpen(!open);
  };

  const choose = (project: ActiveProject) => {
    timer.selectProject(project);
    setOpen(false);
  };

  return (
    <SectionCard icon={Clock} title="Cronômetro">
      {timer.runningEntryUnchecked && <p className="mb-2 text-[10.5px] text-warning-text">{RUNNING_UNCHECKED_TEXT}</p>}
      {idle && (
        <div className="space-y-2">
          {loading ? (
            <p className={MUTED_TEXT}>Carregando projetos…</p>
          ) : projects.length === 0 ? (
            <p className={MUTED_TEXT}>Nenhum projeto com etapa em andamento pra apontar.</p>
          ) : (
            <div ref={picker} className="relative">
              <button
                type="button"
                aria-expanded={open}
                onClick={togglePicker}
                className="flex w-full items-center justify-between gap-2 rounded-lg border border-border bg-background/60 px-3 py-2 text-[12.5px] text-muted-foreground outline-none focus:ring-1 focus:ring-ring"
              >
                <span className="truncate">Selecionar projeto…</span>
                <ChevronDown className={ICON} strokeWidth={2} aria-hidden="true" />
              </button>
              {open && (
                <div className="absolute top-[calc(100%+4px)] right-0 left-0 z-10 max-h-48 overflow-y-auto rounded-lg border border-border bg-popover py-1 shadow-lg">
                  {projects.map((project) => (
                    <button
                      key={project.id}
                      type="button"
                      onClick={() => choose(project)}
                      className="block w-full truncate px-3 py-1.5 text-left text-[12.5px] hover:bg-muted"
                    >
                      {projectLabel(project)}
                    </button>
                  ))}
                </div>
              )}
            </div>
          )}
          <p className="text-[11px] text-muted-foreground/70">
            Ou trabalhe no Revit por uns minutos — o Tandem sugere sozinho.
          </p>
        </div>
      )}
      {!idle && timer.project && (
        <div className="space-y-2">
          <div className="flex items-center justify-between gap-2">
            <span className="min-w-0 flex-1 truncate text-[13px] font-medium">{timer.project.name}</span>
            <span className="shrink-0 font-mono text-[20px] font-semibold tabular-nums">{timer.elapsedLabel}</span>
          </div>
          {(timer.pendingSyncShown ?? timer.hasPendingSync) && (
            <p className="text-[10.5px] text-warning-text">
              {navigator.onLine ? PENDING_SYNC_ONLINE_TEXT : PENDING_SYNC_OFFLINE_TEXT}
            </p>
          )}
          {timer.error && <p className="text-[10.5px] text-destructive-text">{timer.error}</p>}
          <div className="flex items-center gap-2">
            {timer.mode === "running" ? (
              <button type="button" onClick={() => void timer.pause()} className={`${BUTTON} bg-muted hover:bg-muted/70`}>
                <Pause className={ICON} strokeWidth={2} aria-hidden="true" />
                Pausar
              </button>
            ) : (
              <button
                type="button"
                disabled={timer.hasPendingSync}
                onClick={() => void timer.start()}
                className={`${BUTTON} bg-primary text-primary-foreground hover:bg-primary/90 disabled:opacity-60`}
              >
                <Play className={ICON} strokeWidth={2} aria-hidden="true" />
                Retomar
              </button>
            )}
            <button type="button" onClick={() => void timer.finalize()} className={`${BUTTON} text-muted-foreground hover:bg-muted`}>
              <Square className={ICON} strokeWidth={2} aria-hidden="true" />
              Finalizar
            </button>
          </div>
        </div>
      )}
    </SectionCard>
  );
}
