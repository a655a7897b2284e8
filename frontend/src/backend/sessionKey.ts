import { invoke, KEYCHAIN_GET_COMMAND, KEYCHAIN_SET_COMMAND } from "../platform";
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
  await invoke(KEYCHAIN_SET_COMMAND, { key: SESSION_KEY_NAME, value: bytesToBase64(keyBytes) });
  return keyBytes;
}

/**
 * The key bytes of the stored text; null when there is none or the text is
 * not Base64 of an AES key length. Nothing can have been sealed under such a
 * text, so it is replaced as an absent key is.
 */
function storedKeyBytes(stored: string | null): Uint8Array | null {
  if (typeof stored !== "string" || stored === "") return null;
  try {
    const bytes = base64ToBytes(stored);
    return AES_KEY_LENGTHS.has(bytes.length) ? bytes : null;
  } catch {
    return null;
  }
}

/**
 * The session key, fetched from the credential store for one sealing or one
 * opening. When none is stored, or the stored text is no key, a new one is
 * made and stored first.
 */
export async function getSessionKey(): Promise<CryptoKey> {
  const stored = await invoke<string | null>(KEYCHAIN_GET_COMMAND, { key: SESSION_KEY_NAME });
  let keyBytes = storedKeyBytes(stored);
  if (!keyBytes) {
    makingKey ??= makeKey().finally(() => {
      makingKey = null;
    });
    keyBytes = await makingKey;
  }
  return crypto.subtle.importKey("raw", keyBytes as Uint8Array<ArrayBuffer>, "AES-GCM", false, ["encrypt", "decrypt"]);
}
