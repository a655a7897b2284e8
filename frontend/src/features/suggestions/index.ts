export { SUGGESTION_DELAY_MS, trackDocument, type ActivityTable, type DocumentActivity } from "./documentActivity";
export {
  DOC_EVENT,
  useDocumentSuggestions,
  type DocEvent,
  type DocumentSuggestions,
  type Suggestion,
} from "./useDocumentSuggestions";
