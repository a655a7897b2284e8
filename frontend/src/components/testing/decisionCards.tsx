import { fireEvent, render, screen } from "@testing-library/react";
import type { ReactElement } from "react";
import { expect, it, vi, type Mock } from "vitest";

export type CardHandlers<H extends string> = Record<H, Mock<() => void>>;

/** One way of showing a decision card: its lines of text, and its buttons in order with the handler each calls. */
export interface DecisionCardCase<H extends string> {
  card: string;
  element: (handlers: CardHandlers<H>) => ReactElement;
  texts: string[];
  buttons: [label: string, handler: H][];
}

/**
 * The tests every decision card passes, one per case and one per button: the
 * texts and buttons it shows, and that each press of a button calls its
 * handler alone, without arguments, however often it is pressed.
 */
export function itShowsTheDecision<H extends string>(handlerNames: readonly H[], cases: DecisionCardCase<H>[]): void {
  const handlers = () => Object.fromEntries(handlerNames.map((name) => [name, vi.fn()])) as CardHandlers<H>;

  it.each(cases)("$card shows its text and its buttons in order", ({ element, texts, buttons }) => {
    const { container } = render(element(handlers()));
    expect([...container.querySelectorAll("p")].map((line) => line.textContent)).toEqual(texts);
    const shown = screen.getAllByRole("button") as HTMLButtonElement[];
    expect(shown.map((button) => button.textContent)).toEqual(buttons.map(([label]) => label));
    expect(shown.map((button) => [button.type, button.disabled])).toEqual(shown.map(() => ["button", false]));
  });

  it.each(cases.flatMap(({ card, element, buttons }) => buttons.map(([label, handler]) => ({ card, element, label, handler }))))(
    "$card: each press of $label calls $handler alone, without arguments",
    ({ element, label, handler }) => {
      const h = handlers();
      render(element(h));
      const button = screen.getByRole("button", { name: label });
      fireEvent.click(button);
      fireEvent.click(button);
      expect(h[handler]).toHaveBeenCalledTimes(2);
      expect(h[handler].mock.calls).toEqual([[], []]);
      for (const [name, other] of Object.entries<Mock>(h)) if (name !== handler) expect(other).not.toHaveBeenCalled();
      expect((button as HTMLButtonElement).disabled).toBe(false);
    },
  );
}
