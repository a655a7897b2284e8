import { invoke } from "../platform";
import { base64ToBytes, bytesToBase64 } from "./base64";

export const SESSION_KEY_BYTES = 32;
export const SESSION_KEY_NAME = "session-encryption-key";

const AES_KEY_LENGTHS = new Set([16, 24, 32]);

// While a new key is being stored, other callers wait for it instead of each
// storing a key of their own: a value sealed under a key that another one
// replaced at once could never be opened again.
let makingKey: Promise<Uint8Array> | null = null;

async function makeKey(): Promise<Uint8Array> {
  const keyBytes = crypto.getRandomValues(new Uint8Array(SESSION_KEY_BYTES));
  await invoke("keychain_set", { key: SESSION_KEY_NAME, value: bytesToBase64(keyBytes) });
  return keyBytes;
}

/**
 * The session key, fetched from the credential store for one sealing or one
 * opening. When none is stored, a new one is made and stored first.
 */
export async function getSessionKey(): Promise<CryptoKey> {
  const stored = await invoke<string | null>("keychain_get", { key: SESSION_KEY_NAME });
  let keyBytes: Uint8Array;
  if (typeof stored === "string" && stored !== "") {
    keyBytes = base64ToBytes(stored);
  } else {
    makingKey ??= makeKey().finally(() => {
      makingKey = null;
    });
    keyBytes = await makingKey;
  }
  if (!AES_KEY_LENGTHS.has(keyBytes.length)) {
    throw new Error(`the stored session key has ${keyBytes.length} bytes, not an AES key length`);
  }
  return crypto.subtle.importKey("raw", keyBytes as Uint8Array<ArrayBuffer>, "AES-GCM", false, ["encrypt", "decrypt"]);
}
