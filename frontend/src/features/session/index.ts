export { LoginScreen, SESSION_NOT_STORED_TEXT, SESSION_STORE_UNAVAILABLE_TEXT, SIGN_IN_FAILED_TEXT } from "./LoginScreen";
export { SESSION_CHECK_INTERVAL_MS, useSession, type SessionState } from "./useSession";
