// The check every request passes first, as the hosted gateway does: an API
// key of this project in the "apikey" header (or query parameter).
import { sendJson } from './http.js';

export async function checkApiKey(keys, req, url) {
  const key = req.headers.apikey ?? url.searchParams.get('apikey');
  const result = await keys.verifyApiKey(typeof key === 'string' ? key : '');
  if (result.claims) return result.claims;
  return null;
}

export function rejectApiKey(res) {
  sendJson(res, 401, { message: 'Invalid API key', hint: 'Double check your Supabase `anon` or `service_role` API key.' });
}
