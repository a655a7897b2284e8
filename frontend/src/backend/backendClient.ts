import { createClient } from "@supabase/supabase-js";
import { BACKEND_ADDRESS, BACKEND_ANON_KEY } from "../config";
import { secureSessionStorage } from "./secureSessionStorage";

/** The front end's one client of the hosted back end. */
export const backendClient = createClient(BACKEND_ADDRESS, BACKEND_ANON_KEY, {
  auth: {
    storage: secureSessionStorage,
    persistSession: true,
    autoRefreshToken: true,
    detectSessionInUrl: false,
  },
});

export type BackendClient = typeof backendClient;
