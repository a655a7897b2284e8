import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { AppLogo } from "./AppLogo";

const rectangles = (root: ParentNode) =>
  [...root.querySelectorAll("rect")].map((rect) =>
    ["x", "y", "width", "height", "rx", "fill"].map((name) => rect.getAttribute(name)),
  );

describe("AppLogo", () => {
  it("draws the same four rectangles as the page icon, in the same order", () => {
    const { container } = render(<AppLogo className="h-9 w-9" />);
    expect(rectangles(container)).toEqual(rectangles(favicon()));
    expect(rectangles(container)).toEqual([
      ["1", "1", "22", "22", "6", "#0e0e0d"],
      ["8", "7", "8", "10", "1.25", "#ffc880"],
      ["11.25", "7", "1.5", "10", null, "#0e0e0d"],
      ["8", "11.25", "8", "1.5", null, "#0e0e0d"],
    ]);
  });

  it("takes its size from its classes and hides from assistive technology", () => {
    const { container } = render(<AppLogo className="h-6 w-6 shrink-0" />);
    const svg = container.querySelector("svg")!;
    expect(svg.getAttribute("viewBox")).toBe("0 0 24 24");
    expect(svg.getAttribute("aria-hidden")).toBe("true");
    expect(svg.getAttribute("class")).toBe("h-6 w-6 shrink-0");
    expect(svg.hasAttribute("width") || svg.hasAttribute("height")).toBe(false);
    expect(favicon().documentElement.getAttribute("xmlns")).toBe("http://www.w3.org/2000/svg");
  });
});

function favicon() {
  return new DOMParser().parseFromString(
    readFileSync(resolve(process.cwd(), "public/favicon.svg"), "utf8"),
    "image/svg+xml",
  );
}
