/**
 * Helpers of the layout tests, which run in a real browser engine: the theme's
 * values as the panel must show them, and what the engine computed.
 */

/** The theme's tokens with the values the panel's look is made of. */
export const THEME = {
  background: "oklch(18.6% .002 106.6)",
  foreground: "oklch(91.4% .005 67.8)",
  card: "oklch(24.3% .004 106.7/.92)",
  popover: "oklch(28.4% .004 106.6/.97)",
  primary: "oklch(86.7% .109 73)",
  primaryForeground: "oklch(31.3% .067 73.7)",
  muted: "oklch(22.5% .004 128.7)",
  mutedForeground: "oklch(65.6% .035 71.7)",
  warning: "oklch(80% .15 85)",
  warningText: "oklch(64% .14 75)",
  destructive: "oklch(41.7% .17 27.4)",
  destructiveText: "oklch(66% .17 27.4)",
  border: "oklch(54% .032 74.1)",
} as const;

export type ThemeToken = keyof typeof THEME;

/** A CSS colour as the engine computes it, so it compares with a computed style. */
export function computedColor(css: string): string {
  const probe = document.createElement("div");
  probe.style.color = css;
  document.body.append(probe);
  const value = getComputedStyle(probe).color;
  probe.remove();
  return value;
}

/** A token's colour, optionally mixed with transparent at the given percentage. */
export function themeColor(token: ThemeToken, percent?: number): string {
  return computedColor(percent === undefined ? THEME[token] : `color-mix(in oklab, ${THEME[token]} ${percent}%, transparent)`);
}

export const TRANSPARENT = "rgba(0, 0, 0, 0)";

export const styleOf = (element: Element) => getComputedStyle(element);
export const boxOf = (element: Element) => element.getBoundingClientRect();

/** The box of an element's own text (its last text node). */
export function textBoxOf(element: Element): DOMRect {
  const text = [...element.childNodes].reverse().find((node) => node.nodeType === Node.TEXT_NODE);
  if (!text) throw new Error("the element holds no text of its own");
  const range = document.createRange();
  range.selectNodeContents(text);
  return range.getBoundingClientRect();
}

/** The padding, border width and corner radius of a box, as CSS texts. */
export function frameOf(element: Element) {
  const style = styleOf(element);
  return {
    padding: style.padding,
    borderWidth: style.borderWidth,
    borderStyle: style.borderStyle,
    borderRadius: style.borderRadius,
  };
}

/** The font of an element, as CSS texts. */
export function fontOf(element: Element) {
  const style = styleOf(element);
  return { size: style.fontSize, weight: style.fontWeight, lineHeight: style.lineHeight };
}

/**
 * The elements under root that reach past the panel window's sides, or whose
 * content spills out of their own box without being clipped (an element that
 * cuts its text with an ellipsis clips it).
 */
export function spillingElements(root: Element): string[] {
  const spilling: string[] = [];
  for (const element of [root, ...root.querySelectorAll("*")]) {
    if (!(element instanceof HTMLElement)) continue;
    const box = boxOf(element);
    const clips = styleOf(element).overflowX !== "visible";
    if (box.left < 0 || box.right > window.innerWidth || (!clips && element.scrollWidth > element.clientWidth)) {
      spilling.push(`${element.tagName.toLowerCase()}.${element.className}: ${element.textContent?.slice(0, 40)}`);
    }
  }
  return spilling;
}
