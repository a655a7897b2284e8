export { backendClient, SESSION_ITEM_KEY, type BackendClient } from "./backendClient";
export { base64ToBytes, bytesToBase64 } from "./base64";
export { decryptText, encryptText, SEALED_IV_BYTES, type SealedString } from "./sealing";
export { secureSessionStorage, type AsyncTextStorage } from "./secureSessionStorage";
export { getSessionKey, SESSION_KEY_BYTES, SESSION_KEY_NAME } from "./sessionKey";
export { loadSessionStore, SESSION_STORE_FILE } from "./sessionStore";
export { useChangeFeed, type ChangeBinding, type TableChange } from "./useChangeFeed";
export { signOut, type SignOutScope } from "./signOut";
