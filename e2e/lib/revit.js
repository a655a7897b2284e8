/** The Revit add-in's side of the loopback endpoint: document events posted over real HTTP. */
export const ENDPOINT = "http://127.0.0.1:47823/events/revit";

export async function postDocEvent(event, docTitle, timestamp = new Date()) {
  const response = await fetch(ENDPOINT, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ event, doc_title: docTitle, doc_path: null, timestamp: timestamp.toISOString() }),
  });
  if (response.status !== 200) throw new Error(`the endpoint answered ${response.status} to ${event} "${docTitle}"`);
}

/** A "doc-changed" series as the add-in sends it while the user works: `count` events `seconds` apart, the last one now. */
export async function postWorkOn(docTitle, count, seconds) {
  const last = Date.now();
  for (let i = 0; i < count; i += 1) {
    await postDocEvent("doc-changed", docTitle, new Date(last - (count - 1 - i) * seconds * 1000));
  }
}
