import { useEffect, useState } from "react";
import { backendClient } from "../../backend";

/** The signed-in user's row of `profiles`. */
export interface ProfileRow {
  id: string;
  org_id: string;
  full_name: string | null;
}

/** The profile of a user: exactly one row, or the back end's error. */
export async function fetchProfile(userId: string): Promise<ProfileRow> {
  const { data, error } = await backendClient.from("profiles").select("id, org_id, full_name").eq("id", userId).single();
  if (error) throw error;
  return data as ProfileRow;
}

/** The profile of the given user, fetched once per user id; null until it arrives. */
export function useProfile(userId: string | null | undefined): ProfileRow | null {
  const [profile, setProfile] = useState<ProfileRow | null>(null);
  useEffect(() => {
    if (!userId) return;
    let current = true;
    fetchProfile(userId).then(
      (row) => {
        if (current) setProfile(row);
      },
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, [userId]);
  return profile;
}
