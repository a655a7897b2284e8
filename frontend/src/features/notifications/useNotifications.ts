import { useEffect, useState } from "react";
import { useChangeFeed, type TableChange } from "../../backend";
import { notifyIfPermitted, setTrayIcon } from "../../platform";
import { fetchNotifications, NOTIFICATION_LIST_SIZE, type NotificationRow } from "./fetchNotifications";

/**
 * The user's latest notifications: the newest rows at mount, then every row
 * inserted for the user on top, each with the tray's notice state and a
 * desktop notice.
 */
export function useNotifications(userId: string | null | undefined): NotificationRow[] {
  const [list, setList] = useState<NotificationRow[]>([]);

  useEffect(() => {
    if (!userId) return;
    let current = true;
    fetchNotifications().then(
      (rows) => {
        if (current) setList(rows);
      },
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, [userId]);

  useChangeFeed(
    userId ? `notifications:${userId}` : null,
    { event: "INSERT", table: "notifications", filter: `user_id=eq.${userId}` },
    (change: TableChange) => {
      const row = change.new as NotificationRow;
      setList((rows) => [row, ...rows].slice(0, NOTIFICATION_LIST_SIZE));
      setTrayIcon("notifications");
      void notifyIfPermitted(row.title, row.body ?? "");
    },
  );

  return list;
}
