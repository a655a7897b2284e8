import { base64ToBytes, bytesToBase64 } from "./base64";
import { getSessionKey } from "./sessionKey";

export const SEALED_IV_BYTES = 12;

/** Base64 of a 12-byte IV, ".", Base64 of the AES-GCM ciphertext with its 16-byte tag. */
export type SealedString = string;

/** Seals a text under the session key; fails when no key can be had. */
export async function encryptText(value: string): Promise<SealedString> {
  const key = await getSessionKey();
  const iv = crypto.getRandomValues(new Uint8Array(SEALED_IV_BYTES));
  const data = await crypto.subtle.encrypt(
    { name: "AES-GCM", iv, tagLength: 128 },
    key,
    new TextEncoder().encode(value),
  );
  return `${bytesToBase64(iv)}.${bytesToBase64(new Uint8Array(data))}`;
}

/** Opens a sealed text; every failure (malformed, another key, tampered) gives null. */
export async function decryptText(text: string): Promise<string | null> {
  const [ivField, dataField] = text.split(".");
  if (!ivField || !dataField) return null;
  try {
    const key = await getSessionKey();
    const iv = base64ToBytes(ivField) as Uint8Array<ArrayBuffer>;
    const data = base64ToBytes(dataField) as Uint8Array<ArrayBuffer>;
    const opened = await crypto.subtle.decrypt({ name: "AES-GCM", iv, tagLength: 128 }, key, data);
    return new TextDecoder().decode(opened);
  } catch {
    return null;
  }
}
