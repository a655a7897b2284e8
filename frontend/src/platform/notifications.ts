import {
  NOTIFICATION_IS_PERMISSION_GRANTED_COMMAND,
  NOTIFICATION_NOTIFY_COMMAND,
  NOTIFICATION_REQUEST_PERMISSION_COMMAND,
  NOTIFICATION_SERVICE,
} from "./bridgeNames";
import { invoke, serviceCommand } from "./commands";

/** check notification permission */
export async function isNotificationPermissionGranted(): Promise<boolean> {
  return (await invoke<boolean | null>(serviceCommand(NOTIFICATION_SERVICE, NOTIFICATION_IS_PERMISSION_GRANTED_COMMAND))) === true;
}

/** request notification permission */
export function requestNotificationPermission(): Promise<NotificationPermission> {
  return invoke<NotificationPermission>(serviceCommand(NOTIFICATION_SERVICE, NOTIFICATION_REQUEST_PERMISSION_COMMAND));
}

/** show notification */
export async function showNotification(title: string, body: string): Promise<void> {
  await invoke(serviceCommand(NOTIFICATION_SERVICE, NOTIFICATION_NOTIFY_COMMAND), { options: { title, body } });
}

/**
 * Raises a desktop notice with exactly this title and body, asking for the
 * permission first when it is not granted. Nothing is stored or retried, and
 * no failure reaches the caller: a notice that cannot be shown is dropped.
 */
export async function notifyIfPermitted(title: string, body: string): Promise<void> {
  try {
    const granted = (await isNotificationPermissionGranted()) || (await requestNotificationPermission()) === "granted";
    if (granted) showNotification(title, body).catch(() => undefined);
  } catch {
    // no permission answer: no notice
  }
}
