-- A small document event, as the Revit add-in posts it.
wrk.method = "POST"
wrk.path = "/events/revit"
wrk.body = '{"event":"doc-changed","doc_title":"Casa Nova.rvt","doc_path":null,"timestamp":"2026-03-14T09:26:53.000Z"}'
wrk.headers["Content-Type"] = "application/json"
