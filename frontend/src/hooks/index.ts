export { shareWhilePending, shareWhilePendingByKey } from "./shareWhilePending";
export { createSerialQueue, useSerialQueue, type SerialQueue } from "./serialQueue";
export { useInterval } from "./useInterval";
export { useMinuteTick } from "./useMinuteTick";
export { usePageVisible } from "./usePageVisible";
export { useSharedInterval } from "./useSharedInterval";
