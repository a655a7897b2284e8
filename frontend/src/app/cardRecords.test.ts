import { expectTypeOf, it } from "vitest";
import type { AutoPause, AutoPauseView } from "../features/idle";
import type { Suggestion, SuggestionView } from "../features/suggestions";

it("hands the cards the suggestion and auto-pause records as the hooks make them", () => {
  expectTypeOf<Suggestion>().toExtend<SuggestionView>();
  expectTypeOf<AutoPause>().toExtend<AutoPauseView>();
});
