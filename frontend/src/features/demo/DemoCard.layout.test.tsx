import { cleanup } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import "../../styles.css";
import { expectDecisionCardLayout, renderInPanel } from "../../components/testing/decisionCardLayout";
import { boxOf, fontOf, styleOf, themeColor } from "../../components/testing/layout";
import { DemoCard } from "./DemoCard";

afterEach(cleanup);

const nothing = () => undefined;

describe("the demo card as the browser lays it out", () => {
  it("the demo card: frame, icon, text and button row", () => {
    expectDecisionCardLayout(<DemoCard onDismiss={nothing} />, { tone: "primary", icon: "lucide-hard-hat", iconColor: "primary" });
  });

  it("sets the demo card's second line 4 px below the first, smaller and muted", () => {
    const { firstRow } = renderInPanel(<DemoCard onDismiss={nothing} />);
    const [first, second] = [...firstRow.querySelectorAll("p")];
    expect(boxOf(second!).top).toBe(boxOf(first!).bottom + 4);
    expect(fontOf(second!)).toEqual({ size: "11.5px", weight: "400", lineHeight: `${11.5 * 1.375}px` });
    expect(styleOf(second!).color).toBe(themeColor("mutedForeground"));
  });
});
