export { SUGGESTION_DELAY_MS, trackDocument, type ActivityTable, type DocumentActivity } from "./documentActivity";
export {
  useDocumentSuggestions,
  type DocEvent,
  type DocumentSuggestions,
  type Suggestion,
} from "./useDocumentSuggestions";
export { SuggestionCard, type SuggestionCardProps, type SuggestionKind, type SuggestionView } from "./SuggestionCard";
