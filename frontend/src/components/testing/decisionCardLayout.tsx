import { render } from "@testing-library/react";
import type { ReactElement } from "react";
import { expect } from "vitest";
import { boxOf, fontOf, frameOf, spillingElements, styleOf, themeColor, TRANSPARENT, type ThemeToken } from "./layout";

/** A card as the panel's home view holds it: 14 px from the window's sides. */
export function renderInPanel(card: ReactElement) {
  const { container } = render(<div className="px-3.5 py-3">{card}</div>);
  const section = container.querySelector("section")!;
  const [firstRow, buttonRow] = [...section.children] as HTMLElement[];
  return { section, firstRow: firstRow!, buttonRow: buttonRow!, icon: firstRow!.querySelector("svg")! };
}

const PRIMARY_BUTTON = { size: "12px", weight: "600" };
const QUIET_BUTTON = { size: "12px", weight: "500" };

export interface DecisionCardLook {
  tone: "primary" | "warning";
  /** the class of its Lucide icon */
  icon: string;
  iconColor: ThemeToken;
}

/** The frame, icon, first line and button row every decision card shares, in its own tone and icon. */
export function expectDecisionCardLayout(element: ReactElement, { tone, icon: iconClass, iconColor }: DecisionCardLook): void {
  const { section, firstRow, buttonRow, icon } = renderInPanel(element);
  expect(frameOf(section)).toEqual({ padding: "12px", borderWidth: "1px", borderStyle: "solid", borderRadius: "16px" });
  expect(styleOf(section).borderColor).toBe(themeColor(tone, 30));
  expect(styleOf(section).backgroundColor).toBe(themeColor(tone, 8));

  const inner = boxOf(section);
  expect(icon.classList.contains(iconClass)).toBe(true);
  expect(boxOf(icon)).toMatchObject({ width: 16, height: 16, left: inner.left + 13, top: inner.top + 13 + 2 });
  expect(icon.getAttribute("stroke-width")).toBe("2");
  expect(styleOf(icon).color).toBe(themeColor(iconColor));

  const text = firstRow.querySelector("p")!;
  expect(boxOf(text).left).toBe(boxOf(icon).right + 8);
  expect(boxOf(text).top).toBe(boxOf(firstRow).top);
  expect(fontOf(text)).toEqual({ size: "12.5px", weight: "400", lineHeight: `${12.5 * 1.375}px` });

  expect(boxOf(buttonRow).top).toBe(boxOf(firstRow).bottom + 10);
  const buttons = [...buttonRow.querySelectorAll("button")];
  buttons.forEach((button, index) => {
    const style = styleOf(button);
    expect(frameOf(button)).toMatchObject({ padding: "6px 10px", borderRadius: "12px" });
    expect(fontOf(button)).toMatchObject(index === 0 ? PRIMARY_BUTTON : QUIET_BUTTON);
    expect(style.backgroundColor).toBe(index === 0 ? themeColor("primary") : TRANSPARENT);
    expect(style.color).toBe(themeColor(index === 0 ? "primaryForeground" : "mutedForeground"));
    const previous = buttons[index - 1];
    if (previous) expect(boxOf(button).left).toBe(boxOf(previous).right + 6);
    expect(boxOf(button).top + boxOf(button).height / 2).toBe(boxOf(buttons[0]!).top + boxOf(buttons[0]!).height / 2);
  });
  expect(boxOf(buttons[0]!).left).toBe(inner.left + 13);
  expect(spillingElements(document.body)).toEqual([]);
}
