import { invoke, perPageLoad } from "../platform";
import { base64ToBytes, bytesToBase64 } from "./base64";

export const SESSION_KEY_BYTES = 32;
export const SESSION_KEY_NAME = "session-encryption-key";

const AES_KEY_LENGTHS = new Set([16, 24, 32]);

async function makeKey(): Promise<Uint8Array> {
  const keyBytes = crypto.getRandomValues(new Uint8Array(SESSION_KEY_BYTES));
  await invoke("keychain_set", { key: SESSION_KEY_NAME, value: bytesToBase64(keyBytes) });
  return keyBytes;
}

// The key read from the credential store, or made and stored, is kept for the
// page load's life: only the page writes it. Callers that ask while it is read
// or made share that one, so that no two keys are made at once (a value sealed
// under a key that another replaced could never be opened again). A failure
// keeps nothing: the next sealing or opening asks the credential store again.
const keptKey = perPageLoad((): { key: Promise<CryptoKey> | null } => ({ key: null }));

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

async function readOrMakeKey(): Promise<CryptoKey> {
  const stored = await invoke<string | null>("keychain_get", { key: SESSION_KEY_NAME });
  const keyBytes = storedKeyBytes(stored) ?? (await makeKey());
  return crypto.subtle.importKey("raw", keyBytes as Uint8Array<ArrayBuffer>, "AES-GCM", false, ["encrypt", "decrypt"]);
}

/**
 * The session key, as a non-extractable key object: fetched from the
 * credential store by the page's first sealing or opening, and shared by the
 * later ones. When none is stored, or the stored text is no key, a new one is
 * made and stored first.
 */
export function getSessionKey(): Promise<CryptoKey> {
  const kept = keptKey();
  if (!kept.key) {
    const read = readOrMakeKey();
    kept.key = read;
    read.catch(() => {
      if (kept.key === read) kept.key = null;
    });
  }
  return kept.key;
}
