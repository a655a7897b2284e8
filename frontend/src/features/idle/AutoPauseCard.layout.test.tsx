import { cleanup, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import "../../styles.css";
import { expectDecisionCardLayout, renderInPanel } from "../../components/testing/decisionCardLayout";
import { boxOf, textBoxOf } from "../../components/testing/layout";
import { AutoPauseCard } from "./AutoPauseCard";

afterEach(cleanup);

const nothing = () => undefined;
const card = () => <AutoPauseCard autoPaused={{ idleMinutes: 7, projectName: "Casa Azul" }} onResume={nothing} onDismiss={nothing} />;

describe("the auto-pause card as the browser lays it out", () => {
  it("the auto-pause card: frame, icon, text and button row", () => {
    expectDecisionCardLayout(card(), { tone: "warning", icon: "lucide-coffee", iconColor: "warningText" });
  });

  it("puts the play icon 6 px before the auto-pause card's Retomar", () => {
    renderInPanel(card());
    const resume = screen.getByRole("button", { name: "Retomar" });
    const play = resume.querySelector("svg.lucide-play")!;
    expect(boxOf(play)).toMatchObject({ width: 14, height: 14 });
    expect(textBoxOf(resume).left).toBeCloseTo(boxOf(play).right + 6, 1);
  });
});
