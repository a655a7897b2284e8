import type { RealtimeChannel, RealtimePostgresChangesPayload } from "@supabase/supabase-js";
import { useEffect, useRef } from "react";
import { backendClient } from "./backendClient";

/** Which changes of a table of the schema "public" a feed delivers. */
export interface ChangeBinding {
  event: "*" | "INSERT" | "UPDATE" | "DELETE";
  table: string;
  /** A change-feed filter such as "profile_id=eq.ID". */
  filter: string;
}

export type TableChange = RealtimePostgresChangesPayload<Record<string, unknown>>;

// A channel's removal ends after its owner has gone, and a channel opened
// under the same name before then would be the old one: each opening waits for
// the last removal of its name.
const removals = new Map<string, Promise<unknown>>();

/**
 * While `channelName` is set, a channel of that name subscribed to the bound
 * changes; the newest `onChange` gets each of them. The channel is removed when
 * the name or the binding changes and when the component goes away; from then
 * on its changes are dropped.
 */
export function useChangeFeed(channelName: string | null, binding: ChangeBinding, onChange: (change: TableChange) => void): void {
  const latest = useRef(onChange);
  useEffect(() => {
    latest.current = onChange;
  });
  const { event, table, filter } = binding;
  useEffect(() => {
    if (!channelName) return;
    let active = true;
    let channel: RealtimeChannel | null = null;
    void (removals.get(channelName) ?? Promise.resolve()).then(() => {
      if (!active) return;
      channel = backendClient
        .channel(channelName)
        .on("postgres_changes", { event, schema: "public", table, filter }, (change) => {
          // a change that arrives while the channel is being removed belongs to the old name or binding
          if (active) latest.current(change);
        })
        .subscribe();
    });
    return () => {
      active = false;
      if (channel) removals.set(channelName, backendClient.removeChannel(channel).catch(() => undefined));
    };
  }, [channelName, event, table, filter]);
}
