import type { Session } from "@supabase/supabase-js";
import { Bell, Download, ExternalLink, ListChecks, LogOut, Settings, type LucideIcon } from "lucide-react";
import { useEffect, useState } from "react";
import { signOut } from "../backend";
import { AppLogo } from "../components/AppLogo";
import { SectionCard } from "../components/SectionCard";
import { WEB_OFFICE_ADDRESS } from "../config";
import { DemoCard, useDemoHint } from "../features/demo";
import { AutoPauseCard, useIdleAutoPause } from "../features/idle";
import { useNotifications, type NotificationRow } from "../features/notifications";
import { useProfile } from "../features/records";
import { SuggestionCard, useDocumentSuggestions } from "../features/suggestions";
import { TimerCard, useTimer } from "../features/timer";
import { useUpdater, type Updater } from "../features/updates";
import { dragRegion, listenUntilStopped, NAVIGATE_EVENT_CHANNEL, openUrlInBrowser } from "../platform";
import { formatRelativeTime } from "./formatRelativeTime";

/** The shell's request to switch the panel's view; the tray's settings item sends "settings". */
export const NAVIGATE_EVENT = NAVIGATE_EVENT_CHANNEL;

type PanelView = "home" | "settings";

export interface MainPanelProps {
  session: Session;
}

const MUTED_TEXT = "text-[12px] text-muted-foreground";

/** The signed-in panel: header, the home or settings view, and the footer's actions. */
export function MainPanel({ session }: MainPanelProps) {
  const userId = session.user.id;
  const notifications = useNotifications(userId);
  const profile = useProfile(userId);
  const timer = useTimer(profile?.id, profile?.org_id, userId);
  const suggestions = useDocumentSuggestions(timer, profile?.id, profile?.org_id);
  const idle = useIdleAutoPause(timer);
  const updater = useUpdater();
  const demo = useDemoHint(profile?.org_id);

  const [view, setView] = useState<PanelView>("home");
  useEffect(
    () =>
      listenUntilStopped<unknown>(NAVIGATE_EVENT, (payload) => {
        if (payload === "settings") setView("settings");
      }),
    [],
  );

  return (
    <div className="flex h-full flex-col overflow-hidden rounded-xl border border-border/60">
      <PanelHeader email={session.user.email ?? ""} updater={updater} />
      {updater.error && (
        <p className="border-b border-border/60 bg-destructive/10 px-3.5 py-1.5 text-[11px] text-destructive-text">
          {updater.error}
        </p>
      )}
      {view === "settings" ? (
        <div className="flex flex-1 flex-col items-center justify-center gap-2 px-6 text-center">
          <Settings className="h-6 w-6 text-muted-foreground/50" strokeWidth={1.5} aria-hidden="true" />
          <p className="text-[12.5px] text-muted-foreground">Configurações chegam numa próxima fase.</p>
          <button
            type="button"
            onClick={() => setView("home")}
            className="mt-1 text-[12px] font-medium text-primary hover:underline"
          >
            Voltar
          </button>
        </div>
      ) : (
        <div className="flex flex-1 flex-col space-y-3 overflow-y-auto px-3.5 py-3">
          {idle.autoPaused && <AutoPauseCard autoPaused={idle.autoPaused} onResume={idle.resume} onDismiss={idle.dismiss} />}
          {demo.visible && <DemoCard onDismiss={demo.dismiss} />}
          {suggestions.suggestion && (
            <SuggestionCard
              suggestion={suggestions.suggestion}
              onAcceptStart={suggestions.acceptStart}
              onAcceptRetro={suggestions.acceptRetro}
              onSnooze={suggestions.snooze}
              onDismiss={suggestions.dismiss}
            />
          )}
          <TimerCard timer={timer} />
          <SectionCard icon={ListChecks} title="Próximas tarefas">
            <p className={MUTED_TEXT}>Nada por aqui ainda.</p>
          </SectionCard>
          <SectionCard icon={Bell} title="Últimas notificações">
            <NotificationList rows={notifications} />
          </SectionCard>
        </div>
      )}
      <footer className="flex items-center justify-between gap-1.5 border-t border-border/60 bg-popover px-3 py-2.5">
        <FooterButton icon={ExternalLink} label="Abrir Vemra" tone="text-foreground" onPress={openWebOffice} />
        <FooterButton
          icon={Settings}
          label="Configurações"
          tone="text-muted-foreground hover:text-foreground"
          onPress={() => setView("settings")}
        />
        <FooterButton icon={LogOut} label="Sair" tone="text-muted-foreground hover:text-destructive-text" onPress={signOutEverywhere} />
      </footer>
    </div>
  );
}

function openWebOffice() {
  openUrlInBrowser(WEB_OFFICE_ADDRESS).catch(() => undefined);
}

/** Ends every session of the user; the panel goes once the client reports the session as ended. */
function signOutEverywhere() {
  signOut("global").catch(() => undefined);
}

/** The header is the panel's drag region: a press on its own free space moves the window. */
function PanelHeader({ email, updater }: { email: string; updater: Updater }) {
  const { update, installing, install } = updater;
  return (
    <header {...dragRegion} className="flex items-center gap-2.5 border-b border-border/60 bg-popover px-3.5 py-3">
      <AppLogo className="h-6 w-6 shrink-0" />
      <div className="min-w-0 flex-1">
        <p className="text-[12.5px] font-semibold leading-tight">Vemra Tandem</p>
        <p className="truncate text-[10.5px] leading-tight text-muted-foreground">{email}</p>
      </div>
      {update && (
        <button
          type="button"
          title={`Instalar versão ${update.version}`}
          disabled={installing}
          onClick={() => install()}
          className="flex shrink-0 items-center gap-1 rounded-full bg-primary px-2 py-1 text-[10.5px] font-semibold text-primary-foreground hover:bg-primary/90 disabled:opacity-60"
        >
          <Download className="h-3 w-3" strokeWidth={2.25} aria-hidden="true" />
          {installing ? "Instalando…" : "Nova versão"}
        </button>
      )}
    </header>
  );
}

function NotificationList({ rows }: { rows: NotificationRow[] }) {
  if (rows.length === 0) return <p className={MUTED_TEXT}>Nenhuma notificação ainda.</p>;
  return (
    <ul className="space-y-2">
      {rows.map((row) => (
        <li key={row.id} className="flex items-start justify-between gap-2">
          <span className="min-w-0 flex-1 truncate text-[12px]">{row.title}</span>
          <span className="shrink-0 text-[10.5px] text-muted-foreground">{formatRelativeTime(row.created_at)}</span>
        </li>
      ))}
    </ul>
  );
}

interface FooterButtonProps {
  icon: LucideIcon;
  label: string;
  /** The text colour classes. */
  tone: string;
  onPress: () => void;
}

function FooterButton({ icon: Icon, label, tone, onPress }: FooterButtonProps) {
  return (
    <button
      type="button"
      onClick={() => onPress()}
      className={`flex items-center gap-1.5 rounded-lg px-2.5 py-1.5 text-[11.5px] font-medium hover:bg-muted ${tone}`}
    >
      <Icon className="h-3.5 w-3.5 shrink-0" strokeWidth={2} aria-hidden="true" />
      {label}
    </button>
  );
}
