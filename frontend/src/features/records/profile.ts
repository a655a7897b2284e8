import { useEffect, useState } from "react";
import { backendClient } from "../../backend";
import { READ_DEADLINE_MS } from "./timeEntries";

/** The signed-in user's row of `profiles`. */
export interface ProfileRow {
  id: string;
  org_id: string;
  full_name: string | null;
}

/** The profile of a user: exactly one row, or the back end's error. */
export async function fetchProfile(userId: string): Promise<ProfileRow> {
  const { data, error } = await backendClient
    .from("profiles")
    .select("id, org_id, full_name")
    .eq("id", userId)
    .abortSignal(AbortSignal.timeout(READ_DEADLINE_MS))
    .single();
  if (error) throw error;
  return data as ProfileRow;
}

/**
 * How long a failed profile read waits before it is sent again. Without a
 * profile the timer stays inert, so a panel started while the back end cannot
 * be reached would otherwise keep a restored session hidden and unsent.
 */
export const PROFILE_RETRY_MS = 30_000;

/**
 * The profile of the given user, fetched once per user id and again every
 * `PROFILE_RETRY_MS` while the read fails; null until it arrives.
 */
export function useProfile(userId: string | null | undefined): ProfileRow | null {
  const [profile, setProfile] = useState<ProfileRow | null>(null);
  useEffect(() => {
    if (!userId) return;
    let current = true;
    let retry: ReturnType<typeof setTimeout> | undefined;
    const load = () => {
      fetchProfile(userId).then(
        (row) => {
          if (current) setProfile(row);
        },
        () => {
          if (current) retry = setTimeout(load, PROFILE_RETRY_MS);
        },
      );
    };
    load();
    return () => {
      current = false;
      clearTimeout(retry);
    };
  }, [userId]);
  return profile;
}
