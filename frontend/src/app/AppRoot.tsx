import { lazy, Suspense, useEffect } from "react";
import { useSession } from "../features/session";
import { setTrayIcon, timerRunningFlag, trayIconShown, type TrayState } from "../features/timer";
import { disableStartAtLogin, enableStartAtLogin } from "../platform";

// Each view's script is loaded when it is first shown: a start needs one of them.
const MainPanel = lazy(() => import("./MainPanel").then(({ MainPanel }) => ({ default: MainPanel })));
const LoginScreen = lazy(() => import("./SignInView"));

/** Registers the program anew to start at login; failures of either step are ignored. */
function renewStartAtLogin(): void {
  disableStartAtLogin()
    .catch(() => undefined)
    .then(() => enableStartAtLogin())
    .catch(() => undefined);
}

/** The top of the page: the sign-in screen or the signed-in panel, start-at-login and the tray's connection state. */
export function AppRoot() {
  const { session, loading } = useSession();
  useEffect(() => {
    if (session) renewStartAtLogin();
  }, [session]);

  useEffect(() => {
    // What the tray showed before the connection dropped, and the request that showed "offline".
    let beforeDrop: { state: TrayState; changes: number } | null = null;
    const online = () => {
      // nothing else set the tray while the connection was gone: back to what it showed before
      if (beforeDrop && trayIconShown().changes === beforeDrop.changes) setTrayIcon(beforeDrop.state);
      else if (!timerRunningFlag.current) setTrayIcon("normal");
      beforeDrop = null;
    };
    const offline = () => {
      const before = trayIconShown().state;
      const state = before === "offline" && beforeDrop ? beforeDrop.state : before;
      setTrayIcon("offline");
      beforeDrop = state === "offline" ? null : { state, changes: trayIconShown().changes };
    };
    window.addEventListener("online", online);
    window.addEventListener("offline", offline);
    if (!navigator.onLine) setTrayIcon("offline");
    return () => {
      window.removeEventListener("online", online);
      window.removeEventListener("offline", offline);
    };
  }, []);

  if (loading) return null;
  return (
    <div className="h-full">
      <Suspense fallback={null}>{session ? <MainPanel session={session} /> : <LoginScreen />}</Suspense>
    </div>
  );
}
