export { formatElapsed } from "./formatElapsed";
export { setTrayIcon, setTrayTooltip, trayIconShown, type TrayState } from "../../platform";
export {
  PENDING_SYNC_INTERVAL_MS,
  RUNNING_REFRESH_INTERVAL_MS,
  STOP_FAILURE_TEXT,
  TIMER_TICK_MS,
  useTimer,
  type Timer,
  type TimerMode,
  type TimerProject,
} from "./useTimer";
export { timerRunningFlag } from "./timerRunningFlag";
export { PENDING_SYNC_OFFLINE_TEXT, PENDING_SYNC_ONLINE_TEXT, RUNNING_UNCHECKED_TEXT, TimerCard, type TimerCardProps } from "./TimerCard";
