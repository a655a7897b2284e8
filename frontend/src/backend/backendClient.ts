import { createClient } from "@supabase/supabase-js";
import { BACKEND_ADDRESS, BACKEND_ANON_KEY } from "../config";
import { secureSessionStorage } from "./secureSessionStorage";

/**
 * The key of the session item in "session.dat", as the client library names it
 * by default (after the first label of the back end's host); given to the
 * client so that a sign-out can remove the item itself.
 */
export const SESSION_ITEM_KEY = `sb-${new URL(BACKEND_ADDRESS).hostname.split(".")[0]}-auth-token`;

/** The front end's one client of the hosted back end. */
export const backendClient = createClient(BACKEND_ADDRESS, BACKEND_ANON_KEY, {
  auth: {
    storage: secureSessionStorage,
    storageKey: SESSION_ITEM_KEY,
    persistSession: true,
    autoRefreshToken: true,
    detectSessionInUrl: false,
  },
});

export type BackendClient = typeof backendClient;
