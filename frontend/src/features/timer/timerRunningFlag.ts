/** Whether the timer runs, for the parts that must leave its tray icon alone. */
export const timerRunningFlag = { current: false };
