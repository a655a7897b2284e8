import { backendClient, SESSION_ITEM_KEY } from "./backendClient";
import { secureSessionStorage } from "./secureSessionStorage";

/** How long a sign-out waits for the session it ends (a refresh, when its token has run out). */
const SIGN_OUT_SESSION_WAIT_MS = 5_000;

export type SignOutScope = "global" | "local";

/** The answer of the promise, or null when it has none within the time. */
async function answerWithin<T>(promise: Promise<T>, milliseconds: number): Promise<T | null> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<null>((resolve) => (timer = setTimeout(() => resolve(null), milliseconds)));
  try {
    return await Promise.race([promise, late]);
  } finally {
    clearTimeout(timer);
  }
}

/**
 * Signs out on this computer whatever the back end answers, and asks the back
 * end to end the session ("local") or every session of the user ("global").
 * The stored session is removed before the back end's answer: a back end that
 * refuses or does not answer never keeps anyone signed in here. The request
 * itself changes nothing here, so an answer that comes late cannot sign out a
 * user who has signed in since.
 */
export async function signOut(scope: SignOutScope): Promise<void> {
  const current = await answerWithin(backendClient.auth.getSession(), SIGN_OUT_SESSION_WAIT_MS);
  const token = current?.data.session?.access_token;
  if (token) void backendClient.auth.admin.signOut(token, scope).catch(() => undefined);
  await secureSessionStorage.removeItem(SESSION_ITEM_KEY);
  // With nothing stored, the client sends nothing: it removes its other items and reports the sign-out.
  const { error } = await backendClient.auth.signOut({ scope: "local" });
  if (error) throw error;
}
