export { notifyIfPermitted } from "../../platform";
export { useIdleAutoPause, type AutoPause, type IdleAutoPause, type IdleEvent } from "./useIdleAutoPause";
export { AutoPauseCard, type AutoPauseCardProps, type AutoPauseView } from "./AutoPauseCard";
