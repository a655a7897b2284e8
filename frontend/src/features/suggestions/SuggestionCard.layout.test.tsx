import { cleanup } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import "../../styles.css";
import { expectDecisionCardLayout, renderInPanel } from "../../components/testing/decisionCardLayout";
import { boxOf, spillingElements, styleOf } from "../../components/testing/layout";
import { SuggestionCard } from "./SuggestionCard";

afterEach(cleanup);

const nothing = () => undefined;

const suggestion = (name: string) => (
  <SuggestionCard
    suggestion={{ kind: "start", project: { name } }}
    onAcceptStart={nothing}
    onAcceptRetro={nothing}
    onSnooze={nothing}
    onDismiss={nothing}
  />
);

describe("the suggestion card as the browser lays it out", () => {
  it("the suggestion card: frame, icon, text and button row", () => {
    expectDecisionCardLayout(suggestion("Casa Azul"), { tone: "primary", icon: "lucide-hard-hat", iconColor: "primary" });
  });

  it.each([
    { case: "a long name of many words", name: "Residência Unifamiliar Vale Verde Bloco B Torre Sul Pavimento Tipo Revisão Final" },
    { case: "a long name without spaces", name: "ResidênciaUnifamiliarValeVerdeBlocoBTorreSulPavimentoTipo" },
  ])("wraps $case inside the card, never cutting it", ({ name }) => {
    const { section, firstRow } = renderInPanel(suggestion(name));
    const text = firstRow.querySelector("p")!;
    expect(text.textContent).toContain(`"${name}"`);
    expect(styleOf(text).textOverflow).not.toBe("ellipsis");
    expect(boxOf(text).height).toBeGreaterThan(2 * 12.5 * 1.375);
    expect(boxOf(section).right).toBeLessThanOrEqual(window.innerWidth - 14);
    expect(spillingElements(document.body)).toEqual([]);
  });
});
