import type { Session } from "@supabase/supabase-js";
import { useEffect, useState } from "react";
import { backendClient, signOut } from "../../backend";
import { useSharedInterval } from "../../hooks";

export const SESSION_CHECK_INTERVAL_MS = 120_000;

export interface SessionState {
  session: Session | null;
  loading: boolean;
}

/** Signs out on this device when the back end no longer accepts the session; an unreachable back end changes nothing. */
async function checkSession(): Promise<void> {
  const { error } = await backendClient.auth.getUser();
  if (error && error.name !== "AuthRetryableFetchError") {
    await signOut("local");
  }
}

/** The signed-in state: the stored session, every change the client reports, and a check every two minutes. */
export function useSession(): SessionState {
  const [session, setSession] = useState<Session | null>(null);
  const [loading, setLoading] = useState(true);

  useEffect(() => {
    let mounted = true;
    backendClient.auth.getSession().then(
      ({ data }) => {
        if (!mounted) return;
        setSession(data.session);
        setLoading(false);
      },
      () => {
        // The stored session could not be read at all: show the sign-in screen,
        // which says why, rather than an empty panel.
        if (mounted) setLoading(false);
      },
    );
    const { data } = backendClient.auth.onAuthStateChange((_event, changed) => {
      if (mounted) setSession(changed);
    });
    return () => {
      mounted = false;
      data.subscription.unsubscribe();
    };
  }, []);

  useSharedInterval(() => void checkSession().catch(() => undefined), session ? SESSION_CHECK_INTERVAL_MS : null);

  return { session, loading };
}
